#include "storage/RegularFile.h"

#include "storage/SystemErrorText.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::RegularFile {

namespace {

QString sizeText(qint64 bytes) {
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QStringLiteral("%1 KB").arg((bytes + 1023) >> 10);
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("文件超过 %1，不像是本应用的数据").arg(sizeText(maxBytes));
}

// Why a file of this kind and size is not read, or nothing when it may be.
std::optional<QString> refusal(const struct stat& info, qint64 maxBytes) {
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("这个位置是一个文件夹");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("这个位置不是普通文件");
    if (info.st_size > maxBytes)
        return tooLarge(maxBytes);
    return std::nullopt;
}

enum class Look { regular, missing };

std::expected<Look, QString> look(const QByteArray& path, qint64 maxBytes) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Look::missing;
        return std::unexpected(systemErrorText(error));
    }
    if (const auto refused = refusal(info, maxBytes))
        return std::unexpected(*refused);
    return Look::regular;
}

// Clearing and mapping the memory of a large file 4 KB at a time took most of the time of
// reading it (a data file of tens of megabytes): the kernel may use 2 MB pages instead. Only a
// hint, given before the memory is first touched; without it all works the same.
void preferHugePages(QByteArray& bytes) {
    constexpr quintptr hugePage = quintptr(2) << 20;
    const auto begin = reinterpret_cast<quintptr>(bytes.data());
    const quintptr first = (begin + hugePage - 1) & ~(hugePage - 1);
    const quintptr last = (begin + quintptr(bytes.size())) & ~(hugePage - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::expected<bool, QString> check(const QString& path, qint64 maxBytes) {
    const auto found = look(QFile::encodeName(path), maxBytes);
    if (!found)
        return std::unexpected(found.error());
    return *found == Look::regular;
}

std::expected<std::optional<QByteArray>, QString> read(const QString& path, qint64 maxBytes) {
    const QByteArray encoded = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may already do something.
    const auto found = look(encoded, maxBytes);
    if (!found)
        return std::unexpected(found.error());
    if (*found == Look::missing)
        return std::nullopt;

    // Without O_NONBLOCK, opening a pipe put there since the look above waits for a writer.
    const Descriptor fd(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::nullopt;
        return std::unexpected(systemErrorText(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return std::unexpected(systemErrorText(errno));
    if (const auto refused = refusal(info, maxBytes))
        return std::unexpected(*refused);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    // The size is only a first guess: the file may grow while it is read, and never past the
    // limit.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    preferHugePages(bytes);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return std::unexpected(tooLarge(maxBytes));
            bytes.resize(std::min<qint64>(maxBytes + 1, qint64(bytes.size()) * 2 + 4096));
        }
        const ssize_t count =
            ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(systemErrorText(errno));
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > maxBytes)
        return std::unexpected(tooLarge(maxBytes));
    bytes.truncate(filled);
    return bytes;
}

} // namespace kelmo::RegularFile
