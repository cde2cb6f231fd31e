/*
 * Keeps a whole data file as a new, uniquely named copy in the state folder and adds its path to a
 * line-per-path list there. takeUntold reads that list, deletes it and returns the paths whose
 * files still exist, so each copy is reported once. The list is rewritten whole on every keep,
 * never appended in place.
 */
#include "state/RecoveryCopy.h"

#include "storage/AtomicFile.h"
#include "storage/PrivateFolder.h"
#include "storage/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelmo::RecoveryCopy {

namespace {

// One line per copy not yet told of.
const QString untoldList = QStringLiteral("recovery-untold");
// A list longer than this is not ours.
constexpr qint64 largestList = 1 << 20;

QString untoldPath(const QString& stateDirectory) {
    return QDir(stateDirectory).filePath(untoldList);
}

// When the read yields no bytes at either level, the list is empty; blank lines are skipped.
QStringList untold(const QString& stateDirectory) {
    const auto bytes = RegularFile::read(untoldPath(stateDirectory), largestList);
    if (!bytes || !*bytes)
        return {};
    return QString::fromUtf8(**bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

std::expected<QString, QString> keep(const QString& stateDirectory, const QByteArray& bytes,
                                     const QDateTime& now) {
    if (stateDirectory.isEmpty())
        return std::unexpected(QStringLiteral("没有可用的状态文件夹"));
    if (const auto made = PrivateFolder::make(stateDirectory); !made)
        return std::unexpected(made.error());
    const QDir folder(stateDirectory);
    const QString stem =
        QStringLiteral("unsaved-changes-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder.filePath(stem + QStringLiteral(".json"));
    // An existing name gets a counter: "stem.json", then "stem-2.json", "stem-3.json". The symlink
    // test also counts a dangling link as taken.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder.filePath(stem + QStringLiteral("-%1.json").arg(n));
    if (const auto written = AtomicFile::write(path, bytes); !written)
        return std::unexpected(written.error());

    // The copy is written before it is listed, so a failed list write returns an error while the
    // copy stays on disk.
    const QStringList before = untold(stateDirectory);
    const QByteArray list = (before + QStringList{path}).join(QLatin1Char('\n')).toUtf8() + '\n';
    if (const auto listed = AtomicFile::write(untoldPath(stateDirectory), list); !listed)
        return std::unexpected(listed.error());
    return path;
}

QStringList takeUntold(const QString& stateDirectory) {
    if (stateDirectory.isEmpty())
        return {};
    QStringList copies = untold(stateDirectory);
    // The list is deleted before filtering, so later calls give nothing until keep runs again;
    // paths that are no longer regular files are dropped.
    QFile::remove(untoldPath(stateDirectory));
    copies.removeIf([](const QString& path) { return !QFileInfo(path).isFile(); });
    return copies;
}

} // namespace kelmo::RecoveryCopy
