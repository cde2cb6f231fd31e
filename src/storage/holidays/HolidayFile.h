#pragma once

#include "model/holidays/HolidayArrangement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <expected>

namespace kelmo {

// One year's holiday arrangement as other programs share it: a JSON object with "year", the
// "papers" it comes from (addresses of the notices) and "days", each with "name", "date"
// ("yyyy-MM-dd") and "isOffDay" (true for 休, false for 班).
struct HolidayYear {
    int year = 0;
    QStringList papers;
    QList<HolidayDay> days;
};

namespace HolidayFile {

// Files larger than this are no arrangement of one year.
inline constexpr qint64 maxBytes = 1 << 20;

// Reads the form above. Refused, with the reason in Chinese: broken JSON, a missing member or
// one of the wrong type, a date that is no real date or lies more than a month outside the
// year, a day listed twice, or no day at all.
std::expected<HolidayYear, QString> parse(const QByteArray& bytes);

// The folder `holidays` beside the data file, where imported years are kept as "<year>.json".
QString folder(const QString& dataDirectory);
QString fileName(int year);

// The built-in arrangement with every year kept in `folder` in place of its built-in one. A
// file that cannot be read or parsed, or whose name is not its year's, is left out.
HolidayArrangement readFolder(const QString& folder);

// Keeps `bytes` (a file `parse` accepted for `year`) in `folder`, atomically; makes the folder
// when it is missing. Failure gives the reason in Chinese and leaves what was there.
std::expected<void, QString> keep(const QString& folder, int year, const QByteArray& bytes);

} // namespace HolidayFile

} // namespace kelmo
