/*
 * Takes a file's identity from stat or fstat and decides later whether a path still holds that
 * same file. describing attaches a content hash only while the modification or change time lies
 * within one clock tick of now. stillDescribes and stillDescribesMoved compare the stat fields
 * first, and read and hash the file only when such a hash is present. stillDescribes can also
 * return a copy without the hash once both times have settled, so later checks skip the read.
 */
#include "storage/FileIdentity.h"

#include <QFile>
#include <QHashFunctions>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace kelmo {

namespace {

// Any fixed value: the hashes are only ever compared within one process.
constexpr size_t hashSeed = 0x6b656c6d6f;

// Realtime clock, so it can be set against st_mtim and st_ctim; for example, 2 s and 5 ns give
// 2'000'000'005.
qint64 nowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Seeded Qt hash of the bytes: equal content gives an equal value within one process, so a match
// is taken as unchanged content.
quint64 contentHash(QByteArrayView content) {
    return quint64(qHashBits(content.data(), size_t(content.size()), hashSeed));
}

} // namespace

qint64 FileIdentity::clockTickNanoseconds(qint64 modifiedNs) {
    constexpr qint64 second = 1'000'000'000;
    // Example: 42'000'000'000 ns (whole seconds) gives a 3 s window, while 42'250'000'000 ns gives
    // 100 ms.
    return modifiedNs % second == 0 ? 3 * second : second / 10;
}

FileIdentity FileIdentity::fromStat(const void* data) {
    const auto& info = *static_cast<const struct stat*>(data);
    FileIdentity identity;
    identity.m_known = true;
    identity.m_regular = S_ISREG(info.st_mode);
    identity.m_device = quint64(info.st_dev);
    identity.m_inode = quint64(info.st_ino);
    identity.m_size = qint64(info.st_size);
    // Seconds and nanoseconds are folded into one integer so that sameFileAs and settledAt compare
    // plain numbers.
    identity.m_modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    identity.m_changedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return identity;
}

FileIdentity FileIdentity::of(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return fromStat(&info);
    // A failed stat still counts as known, and keeping errno lets two failures with the same error
    // compare equal in sameFileAs.
    FileIdentity identity;
    identity.m_known = true;
    identity.m_error = errno;
    identity.m_missing = identity.m_error == ENOENT || identity.m_error == ENOTDIR;
    return identity;
}

FileIdentity FileIdentity::ofHandle(int handle) {
    struct stat info {};
    if (::fstat(handle, &info) == 0)
        return fromStat(&info);
    FileIdentity identity;
    identity.m_known = true;
    identity.m_error = errno;
    return identity;
}

FileIdentity FileIdentity::describing(QByteArrayView content) const {
    FileIdentity identity = *this;
    // A hash carried over from this identity described older content, so it is dropped first.
    identity.m_contentHash.reset();
    // A modification time in the future (a clock set back, a file from another machine) is
    // as untrustworthy as a recent one.
    if (m_known && m_error == 0 && !settledAt(nowNanoseconds()))
        identity.m_contentHash = contentHash(content);
    return identity;
}

bool FileIdentity::sameFileAs(const FileIdentity& other) const {
    return m_known && other.m_known && m_error == other.m_error && m_missing == other.m_missing &&
           m_regular == other.m_regular && m_device == other.m_device && m_inode == other.m_inode &&
           m_size == other.m_size && m_modifiedNs == other.m_modifiedNs &&
           m_changedNs == other.m_changedNs;
}

// Both times must pass the test; a time in the future gives a negative difference and never
// settles.
bool FileIdentity::settledAt(qint64 momentNs) const {
    return momentNs - m_modifiedNs >= clockTickNanoseconds(m_modifiedNs) &&
           momentNs - m_changedNs >= clockTickNanoseconds(m_changedNs);
}

bool FileIdentity::sameInodeAs(const FileIdentity& other) const {
    return m_known && other.m_known && m_error == 0 && other.m_error == 0 &&
           m_device == other.m_device && m_inode == other.m_inode;
}

bool FileIdentity::contentMatches(const QString& path) const {
    // Without a hash, the stat fields compared by the caller already decide the answer.
    if (!m_contentHash)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    return file.error() == QFileDevice::NoError && contentHash(content) == *m_contentHash;
}

bool FileIdentity::stillDescribesMoved(const QString& path) const {
    FileIdentity current = of(path);
    // The rename moved the change time, so the recorded one is copied in before every other field
    // is compared.
    current.m_changedNs = m_changedNs;
    return sameFileAs(current) && contentMatches(path);
}

bool FileIdentity::stillDescribes(const QString& path, FileIdentity* refreshed) const {
    const FileIdentity current = of(path);
    if (!sameFileAs(current))
        return false;
    if (!m_contentHash) {
        if (refreshed)
            *refreshed = *this;
        return true;
    }
    // Read the moment before the content, so that a rewrite while reading cannot make an old
    // modification time look trustworthy.
    const qint64 readAt = nowNanoseconds();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || contentHash(content) != *m_contentHash)
        return false;
    if (refreshed) {
        *refreshed = *this;
        // Checked against readAt, taken before the read, so the settled times vouch for the
        // content that was just hashed.
        if (settledAt(readAt))
            refreshed->m_contentHash.reset();
    }
    return true;
}

} // namespace kelmo
