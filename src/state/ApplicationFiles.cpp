#include "state/ApplicationFiles.h"

#include "state/UserFolders.h"
#include "storage/DataFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace kelmo {

namespace {

const QString dataFileName = QStringLiteral("data.json");
const QString ownPrefix = QStringLiteral(".kelmo");

// Where a file at `path` really is, or would be made: the end of its chain of symbolic links,
// as the atomic writer follows it.
QString finalPath(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

struct Place {
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<Place> placeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Place{info.st_dev, info.st_ino};
}

bool samePlace(const std::optional<Place>& a, const std::optional<Place>& b) {
    return a && b && a->device == b->device && a->inode == b->inode;
}

// Whether `target` is the file `own`, existing or not: the same inode, or (for a file not made
// yet) the same name in the same folder.
bool isFile(const QString& target, const QString& own) {
    const QString path = finalPath(target);
    const std::optional<Place> there = placeOf(path);
    if (there)
        return samePlace(there, placeOf(own));
    const QFileInfo info(path);
    const QFileInfo ownInfo(own);
    return info.fileName() == ownInfo.fileName() &&
           samePlace(placeOf(info.absolutePath()), placeOf(ownInfo.absolutePath()));
}

// Whether `target` is, or would be made, directly in the folder `own`.
bool isInFolder(const QString& target, const QString& own) {
    if (own.isEmpty())
        return false;
    const QString path = finalPath(target);
    const std::optional<Place> folder = placeOf(own);
    if (samePlace(placeOf(QFileInfo(path).absolutePath()), folder))
        return true;
    // A hard link elsewhere to a file in the folder.
    const std::optional<Place> there = placeOf(path);
    if (!there || !folder)
        return false;
    const QDir dir(own);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return samePlace(there, placeOf(dir.filePath(name)));
    });
}

} // namespace

ApplicationFiles ApplicationFiles::of(const QString& dataDirectory,
                                      const Environment& environment) {
    return ApplicationFiles{dataDirectory, defaultStateDirectory(environment),
                            defaultConfigDirectory(environment)};
}

std::optional<QString> ApplicationFiles::refusalToWrite(const QString& target) const {
    if (target.isEmpty())
        return std::nullopt;
    const QDir data(dataDirectory);
    if (isFile(target, data.filePath(dataFileName)))
        return QStringLiteral("这是栖页的数据文件，写入会替换其中所有记录。请换一个文件名。");
    // The temporary files of a save under way bear the data file's name; the folder's lock
    // file, and whatever else of the application's own may come to sit beside it, begin with
    // ".kelmo".
    const QString path = finalPath(target);
    const QString name = QFileInfo(path).fileName();
    if ((name.startsWith(dataFileName) || name.startsWith(ownPrefix) ||
         name == QLatin1String(DataFolderLock::fileName)) &&
        samePlace(placeOf(QFileInfo(path).absolutePath()), placeOf(data.absolutePath())))
        return QStringLiteral("这是栖页在数据文件夹中使用的文件（数据文件的锁或临时文件）。"
                              "请换一个文件名。");
    if (isInFolder(target, stateDirectory))
        return QStringLiteral("这个位置在栖页的状态文件夹中，其中的文件由栖页自己使用。"
                              "请换一个位置。");
    if (isInFolder(target, configDirectory))
        return QStringLiteral("这个位置在栖页的设置文件夹中，其中的文件由栖页自己使用。"
                              "请换一个位置。");
    return std::nullopt;
}

} // namespace kelmo
