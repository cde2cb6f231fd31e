#pragma once

#include <QString>
#include <memory>
#include <mutex>

namespace kelmo {

// Exclusive ownership of one of the application's folders among processes: the data folder,
// so that two instances never both write the same data file, and the reminder-state folder, so
// that one user's instances never both deliver its reminders. An advisory lock (flock) on a
// file in the folder that only the user can open (another account that can read the folder
// could hold a lock on the folder itself, and keep 栖页 from starting). Every DataFolderLock of
// this process for the same folder shares one lock, held while any of them holds it; the lock
// of a process that ends goes with it. The file is left in place: removing it would let a
// later start lock a new file while an older one still holds the removed one.
class DataFolderLock {
public:
    enum class State {
        owned,       // this process holds the folder
        missing,     // there is no folder (yet) to hold
        busy,        // another process holds it
        unsupported, // it cannot be locked here (a network file system, a folder this process
                     // cannot write into, where it cannot write the data file either)
        unsafe,      // the folder belongs to another account or others may write into it:
                     // nothing is made there (see OwnFiles::refusal for the message)
        foreign,     // the lock file is not a plain file of this user (see problem())
    };

    // The lock file's name in every folder it guards.
    static constexpr char fileName[] = ".kelmo.lock";

    // Touches nothing until asked to take the lock.
    explicit DataFolderLock(QString folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const QString& folder() const { return m_folder; }
    QString lockPath() const;

    // Takes the lock if nobody else holds it, without waiting; keeps it once taken. Looks at
    // the folder each time: a folder replaced since it was taken (moved away and made anew),
    // or a lock file removed meanwhile (by a sync tool, say), is taken afresh.
    State take();
    // After `foreign`, `unsafe` or `unsupported`: why, in Chinese, naming the path and the fix.
    QString problem() const;

    // The shared lock itself (internal).
    struct Held;

private:
    QString m_folder;
    mutable std::mutex m_mutex;
    std::shared_ptr<Held> m_held;
    QString m_problem;
};

} // namespace kelmo
