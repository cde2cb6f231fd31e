#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kelmo {

// Which file sits at a path, as far as the file system can tell without reading it: device,
// inode, size, and modification and change times in nanoseconds (following symbolic links).
// Two identities that differ mean the file was replaced or rewritten.
//
// The change time is what tells a rewrite in place that keeps the size and puts the old
// modification time back (as a sync tool's quick check leaves it): nobody can set it.
//
// The reverse does not always hold: a rewrite in place that keeps the size and lands in the
// same tick of the file system's clock as the one recorded leaves every field as it was.
// While that can still happen (either time is close to the moment the identity was taken),
// the identity also carries a hash of the content, and comparing reads the file.
class FileIdentity {
public:
    // Nothing known: differs from every identity a path can have.
    FileIdentity() = default;

    // What is at `path` now. Nothing there, or a path through something that is not a folder,
    // gives an identity for which isMissing() holds; other failures of stat() are kept as
    // their error number, so that a path that stays unreadable keeps the same identity.
    static FileIdentity of(const QString& path);
    // The file behind an open descriptor.
    static FileIdentity ofHandle(int handle);

    bool isKnown() const { return m_known; }
    bool isMissing() const { return m_known && m_error != 0 && m_missing; }
    bool isRegularFile() const { return m_known && m_error == 0 && m_regular; }
    qint64 size() const { return m_size; }

    // The same identity, recorded as describing `content` (the whole file as just read or
    // written) at the present moment: the content hash is kept while the modification time is
    // too recent for the clock to tell a later rewrite.
    FileIdentity describing(QByteArrayView content) const;
    bool hasContentHash() const { return m_contentHash.has_value(); }

    // Whether the file at `path` is still the one this identity describes. Reads the file when
    // the stat fields alone cannot tell. When it reads and finds the same content at a moment
    // when the clock can tell again, `refreshed` (if given) receives an identity that no longer
    // needs reading.
    bool stillDescribes(const QString& path, FileIdentity* refreshed = nullptr) const;

    // The same for a file that has just been renamed to `path` (which moves its change time):
    // every field but the change time.
    bool stillDescribesMoved(const QString& path) const;

    // Field by field, content hashes aside.
    bool sameFileAs(const FileIdentity& other) const;
    // The same device and inode: one file, whatever became of its content.
    bool sameInodeAs(const FileIdentity& other) const;

    // How far apart the modification time and the moment of recording must be for the stat
    // fields alone to be trusted: a time in whole seconds comes from a file system that keeps
    // nothing finer (FAT keeps even seconds); any other has a clock of a few milliseconds.
    static qint64 clockTickNanoseconds(qint64 modifiedNs);

private:
    static FileIdentity fromStat(const void* stat);
    // Whether both times lie far enough before `momentNs` for a later rewrite to move them.
    bool settledAt(qint64 momentNs) const;
    bool contentMatches(const QString& path) const;

    bool m_known = false;
    int m_error = 0;
    bool m_missing = false;
    bool m_regular = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    qint64 m_changedNs = 0;
    std::optional<quint64> m_contentHash;
};

} // namespace kelmo
