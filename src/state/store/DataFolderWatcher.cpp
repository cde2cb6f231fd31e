#include "state/store/DataFolderWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace kelmo {

namespace {

// A writer that saves in several steps usually finishes within this; reading before it has
// would find half a file.
constexpr int quietMilliseconds = 150;
// A stream of events that never pauses still gets looked at this often.
constexpr int longestWaitMilliseconds = 1000;

QString nearestExistingFolder(QString folder) {
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

} // namespace

DataFolderWatcher::DataFolderWatcher(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(QFileInfo(filePath).absoluteFilePath()),
      m_watcher(new QFileSystemWatcher(this)) {
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_firstPending.invalidate();
        Q_EMIT changed();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DataFolderWatcher::noticed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DataFolderWatcher::noticed);
    rewatch();
}

QStringList DataFolderWatcher::watchedPaths() const {
    return m_watcher->directories() + m_watcher->files();
}

void DataFolderWatcher::noticed() {
    // The folder may have appeared, the file may have been replaced or become a link.
    rewatch();
    if (!m_firstPending.isValid())
        m_firstPending.start();
    const qint64 left = longestWaitMilliseconds - m_firstPending.elapsed();
    m_quiet.start(int(std::clamp<qint64>(left, 0, quietMilliseconds)));
}

void DataFolderWatcher::rewatch() {
    const QFileInfo file(m_filePath);
    QSet<QString> wanted;
    if (const QString folder = nearestExistingFolder(file.absolutePath()); !folder.isEmpty())
        wanted.insert(folder);
    if (file.exists()) {
        wanted.insert(m_filePath);
        if (file.isSymLink()) {
            const QString target = file.canonicalFilePath();
            if (!target.isEmpty())
                wanted.insert(QFileInfo(target).absolutePath());
        }
    }

    // Watched again each time, also when the paths stay the same: a watch follows the file or
    // folder it was set on, and after a replacement the path names another one.
    if (const QStringList watched = watchedPaths(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    // A path that vanished in between is simply not watched; the next event looks again.
    if (!wanted.isEmpty())
        m_watcher->addPaths(wanted.values());
}

} // namespace kelmo
