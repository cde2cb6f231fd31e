#include "storage/ical/CalendarFile.h"

#include "storage/AtomicFile.h"
#include "storage/RegularFile.h"
#include "storage/SystemErrorText.h"

#include <cerrno>

namespace kelmo::CalendarFile {

namespace {

// Far beyond a calendar of many thousands of items (10 000 take about 8 MB), but room for our
// own export of as many lunar items, each written as twenty events (10 000 with long notes take
// 175 MB). What is parsed after their copies are left out has a smaller limit of its own.
constexpr qint64 maxFileSize = qint64(256) << 20;

} // namespace

std::expected<QByteArray, QString> read(const QString& path) {
    const auto bytes = RegularFile::read(path, maxFileSize);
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
