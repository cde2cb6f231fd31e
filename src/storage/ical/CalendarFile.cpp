#include "storage/ical/CalendarFile.h"

#include "storage/AtomicFile.h"
#include "storage/RegularFile.h"
#include "storage/SystemErrorText.h"

#include <cerrno>

namespace kelmo::CalendarFile {

namespace {

// Far beyond a calendar of many thousands of items (10 000 take about 4 MB); reading more
// whole could exhaust memory.
constexpr qint64 kMaxFileSize = qint64(64) << 20;

} // namespace

std::expected<QByteArray, QString> read(const QString& path) {
    const auto bytes = RegularFile::read(path, kMaxFileSize);
    if (!bytes)
        return std::unexpected(QStringLiteral("无法读取 %1：%2").arg(path, bytes.error()));
    if (!*bytes)
        return std::unexpected(
            QStringLiteral("无法读取 %1：%2").arg(path, systemErrorText(ENOENT)));
    return std::move(**bytes);
}

std::expected<void, QString> write(const QString& path, const QByteArray& bytes) {
    if (const auto written = AtomicFile::write(path, bytes); !written)
        return std::unexpected(QStringLiteral("无法写入 %1：%2").arg(path, written.error()));
    return {};
}

} // namespace kelmo::CalendarFile
