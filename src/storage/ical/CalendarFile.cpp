#include "storage/ical/CalendarFile.h"

#include "storage/AtomicFile.h"
#include "storage/SystemErrorText.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::CalendarFile {

namespace {

// Far beyond a calendar of many thousands of items (10 000 take about 4 MB); reading more
// whole could exhaust memory.
constexpr qint64 kMaxFileSize = qint64(64) << 20;

QString cannotRead(const QString& path, const QString& reason) {
    return QStringLiteral("无法读取 %1：%2").arg(path, reason);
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

std::expected<QByteArray, QString> read(const QString& path) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return std::unexpected(cannotRead(path, systemErrorText(errno)));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return std::unexpected(cannotRead(path, systemErrorText(errno)));
    if (S_ISDIR(info.st_mode))
        return std::unexpected(cannotRead(path, QStringLiteral("这是一个文件夹")));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(cannotRead(path, QStringLiteral("这不是普通文件")));
    if (info.st_size > kMaxFileSize)
        return std::unexpected(cannotRead(path, QStringLiteral("文件超过 64 MB，不像是日历文件")));

    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(cannotRead(path, systemErrorText(errno)));
        }
        if (count == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + count > kMaxFileSize)
            return std::unexpected(
                cannotRead(path, QStringLiteral("文件超过 64 MB，不像是日历文件")));
        bytes.append(buffer, count);
    }
    return bytes;
}

std::expected<void, QString> write(const QString& path, const QByteArray& bytes) {
    if (const auto written = AtomicFile::write(path, bytes); !written)
        return std::unexpected(QStringLiteral("无法写入 %1：%2").arg(path, written.error()));
    return {};
}

} // namespace kelmo::CalendarFile
