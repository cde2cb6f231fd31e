#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

namespace kelmo {

// Tells when the data file may have changed: watches the folder that holds it (a replacement
// by rename, the usual way to save a file whole, changes the folder, not the old file), the
// file itself (a rewrite in place), and, for a file that is a symbolic link, the folder of the
// file it points to. A folder that does not exist yet is stood in for by its nearest existing
// parent until it appears. Bursts of events come out as one signal once the burst is over.
class DataFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit DataFolderWatcher(const QString& filePath, QObject* parent = nullptr);

    // The paths being watched, for tests.
    QStringList watchedPaths() const;

Q_SIGNALS:
    void changed();

private:
    void noticed();
    void rewatch();

    QString m_filePath;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_quiet;
    QElapsedTimer m_firstPending;
};

} // namespace kelmo
