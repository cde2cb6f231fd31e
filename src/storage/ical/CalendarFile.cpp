#include "storage/ical/CalendarFile.h"

#include "storage/AtomicFile.h"
#include "storage/RegularFile.h"
#include "storage/SystemErrorText.h"
#include "storage/ical/CalendarImport.h"

#include <QFileInfo>
#include <cerrno>

namespace kelmo::CalendarFile {

namespace {

// All that import parses, with room for a byte order mark: far beyond a calendar of many
// thousands of items (10 000 take about 8 MB).
constexpr qint64 maxFileSize = qint64(CalendarImport::maxParsedSize) + 3;

} // namespace

std::expected<QByteArray, QString> read(const QString& path) {
    // Said of a calendar file, not in the words of the data file's reader.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > maxFileSize) {
        return std::unexpected(
            QStringLiteral("无法读取 %1：%2").arg(path, CalendarImport::tooMuchToRead()));
    }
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
