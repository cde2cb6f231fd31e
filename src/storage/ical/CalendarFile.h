#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

// The calendar files the user picks for import and export.
namespace kelmo::CalendarFile {

// The whole of a regular file of at most 256 MB; anything else gives a description for the
// user. A named pipe or a device is refused without waiting on it.
std::expected<QByteArray, QString> read(const QString& path);

// Replaces the file at `path` atomically: on failure a file already there is left as it was.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes);

} // namespace kelmo::CalendarFile
