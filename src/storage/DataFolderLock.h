#pragma once

#include <QString>
#include <memory>
#include <mutex>

namespace kelmo {

// Exclusive ownership of a data folder among processes, so that two instances never both write
// the same data file: an advisory lock (flock) on the open folder itself, which puts no file in
// the user's folder. Every DataFolderLock of this process for the same folder shares one lock,
// held while any of them holds it; the lock of a process that ends goes with it.
class DataFolderLock {
public:
    enum class State {
        owned,       // this process holds the folder
        missing,     // there is no folder (yet) to hold
        busy,        // another process holds it
        unsupported, // it cannot be locked here (a network file system, no read access)
    };

    // Touches nothing until asked to take the lock.
    explicit DataFolderLock(QString folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const QString& folder() const { return m_folder; }

    // Takes the lock if nobody else holds it, without waiting; keeps it once taken. Looks at
    // the folder each time: a folder replaced since it was taken (moved away and made anew) is
    // taken afresh.
    State take();

    // The shared lock itself (internal).
    struct Held;

private:
    QString m_folder;
    std::mutex m_mutex;
    std::shared_ptr<Held> m_held;
};

} // namespace kelmo
