/*
 * Writes a whole file through a temporary and turns each failing step into one sentence for the
 * user: `failure()` names the file and `reasonFor()` gives the cause. The steps run in a fixed
 * order: make the folder, open, write, flush and `fsync`, commit, then sync the folder. Each step
 * that fails after the open cancels the temporary and returns at once. `std::nullopt` means
 * success.
 */
#include "state/notifications/AtomicFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

namespace kelmo {

namespace {

// Maps a Qt file error to the short reason that `failure()` puts after the colon. Open and
// permission errors share one text, write and resize errors another, and anything else, `NoError`
// included, gets the general one.
QString reasonFor(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有写入权限");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("写入失败，磁盘可能已满");
    case QFileDevice::RenameError:
        return QStringLiteral("无法替换原有文件");
    default:
        return QStringLiteral("文件系统出错");
    }
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("提醒记录无法写入“%1”：%2。").arg(QDir::toNativeSeparators(path), reason);
}

// Only a folder this call creates is limited to its owner; one that already exists keeps its
// permissions. The result of `setPermissions` is not checked.
bool makeDirectory(const QString& directory) {
    if (QFileInfo(directory).isDir())
        return true;
    if (!QDir().mkpath(directory))
        return false;
    QFile::setPermissions(directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// Errors are ignored: the file is already committed by now, so a folder that cannot be synced does
// not turn a finished write into a failure.
void syncDirectory(const QString& directory) {
    const int descriptor = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString directory = QFileInfo(path).absolutePath();
    if (!makeDirectory(directory))
        return failure(path, QStringLiteral("无法创建所在的文件夹"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, reasonFor(file.error()));
    // On a full disk a write may come back short without an error and commit() would then
    // install a truncated file.
    if (file.write(bytes) != bytes.size()) {
        // The error is read before `cancelWriting()` so that the reason describes the write
        // itself. A short write reported as `NoError` is given the write-error text.
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        return failure(path,
                       reasonFor(error == QFileDevice::NoError ? QFileDevice::WriteError : error));
    }
    // The data must be on the disk before the rename makes it the file.
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return failure(path, reasonFor(QFileDevice::WriteError));
    }
    // `commit()` closes the temporary and puts it in place of `path`; its error, typically a
    // rename error, chooses the reason.
    if (!file.commit())
        return failure(path, reasonFor(file.error()));
    syncDirectory(directory);
    return std::nullopt;
}

} // namespace kelmo
