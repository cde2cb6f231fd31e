/*
 * Checks and stores one year's holiday arrangement in the shared JSON form. parse turns file bytes
 * into a HolidayYear, refuses a bad member, an out-of-range or repeated date, or an empty list,
 * and sorts the days it accepts. readFolder starts from the built-in arrangement and lays each
 * kept file over its year, in name order. It drops any file that fails to read or parse, or whose
 * name is not its year's. keep writes accepted bytes under that name through AtomicFile, making
 * the folder first.
 */
#include "storage/holidays/HolidayFile.h"

#include "storage/AtomicFile.h"
#include "storage/RegularFile.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace kelmo::HolidayFile {

namespace {

// Every refusal carries the same lead-in, followed by its specific reason.
std::unexpected<QString> refused(const QString& why) {
    return std::unexpected(QStringLiteral("这不是可用的节假日安排文件：") + why);
}

} // namespace

std::expected<HolidayYear, QString> parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("内容不是完整的 JSON。"));
    if (!document.isObject())
        return refused(QStringLiteral("内容不是一个 JSON 对象。"));
    const QJsonObject object = document.object();

    const QJsonValue yearValue = object.value(QStringLiteral("year"));
    // A missing or non-number year gives -1, which the isDouble test refuses anyway. The int round
    // trip refuses fractions such as 2024.5. The 1901-9998 range keeps year-1 and year+1 within
    // 1900 to 9999.
    const double yearNumber = yearValue.toDouble(-1);
    if (!yearValue.isDouble() || yearNumber != double(int(yearNumber)) || yearNumber < 1901 ||
        yearNumber > 9998)
        return refused(QStringLiteral("缺少年份（year），或年份不对。"));
    HolidayYear year;
    year.year = int(yearNumber);

    const QJsonValue papers = object.value(QStringLiteral("papers"));
    if (!papers.isArray())
        return refused(QStringLiteral("缺少出处（papers）。"));
    for (const QJsonValue& paper : papers.toArray()) {
        if (!paper.isString())
            return refused(QStringLiteral("出处（papers）只能是文字。"));
        year.papers.append(paper.toString());
    }

    const QJsonValue days = object.value(QStringLiteral("days"));
    if (!days.isArray())
        return refused(QStringLiteral("缺少日期表（days）。"));
    // A notice reaches a month into the years around its own at most (元旦 from late December).
    const QDate earliest(year.year - 1, 12, 1);
    // For 2025 the accepted dates run from 2024-12-01 to 2026-01-31.
    const QDate latest(year.year + 1, 1, 31);
    QSet<QDate> seen;
    for (const QJsonValue& value : days.toArray()) {
        // A non-object gives an empty object whose members are all undefined; the isObject test
        // below then refuses it.
        const QJsonObject day = value.toObject();
        const QJsonValue name = day.value(QStringLiteral("name"));
        const QJsonValue dateText = day.value(QStringLiteral("date"));
        const QJsonValue off = day.value(QStringLiteral("isOffDay"));
        if (!value.isObject() || !name.isString() || !dateText.isString() || !off.isBool())
            return refused(
                QStringLiteral("有一天缺少名称（name）、日期（date）或是否放假（isOffDay）。"));
        // A text that does not match yyyy-MM-dd, or that names no real day such as 2025-02-30,
        // gives an invalid date.
        const QDate date = QDate::fromString(dateText.toString(), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            return refused(QStringLiteral("日期“%1”无效。").arg(dateText.toString()));
        if (date < earliest || date > latest)
            return refused(QStringLiteral("日期 %1 不在 %2 年前后。")
                               .arg(date.toString(Qt::ISODate))
                               .arg(year.year));
        if (seen.contains(date))
            return refused(QStringLiteral("日期 %1 出现了两次。").arg(date.toString(Qt::ISODate)));
        seen.insert(date);
        // The name is stored trimmed, and an all-blank name counts as none.
        const QString trimmed = name.toString().trimmed();
        if (trimmed.isEmpty())
            return refused(QStringLiteral("日期 %1 没有名称。").arg(date.toString(Qt::ISODate)));
        year.days.append({Day(date.year(), date.month(), date.day()),
                          off.toBool() ? HolidayStatus::dayOff : HolidayStatus::workday, trimmed});
    }
    if (year.days.isEmpty())
        return refused(QStringLiteral("里面没有任何一天。"));
    // The dates are unique, so sorting by day fixes the order whatever the file's order was.
    std::ranges::sort(year.days, {}, &HolidayDay::day);
    return year;
}

QString folder(const QString& dataDirectory) {
    return QDir(dataDirectory).filePath(QStringLiteral("holidays"));
}

QString fileName(int year) {
    return QString::number(year) + QStringLiteral(".json");
}

HolidayArrangement readFolder(const QString& folder) {
    // Each withYear replaces that year's days, so a kept file overrides the built-in days for its
    // year.
    HolidayArrangement arrangement = HolidayArrangement::builtIn();
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const auto bytes = RegularFile::read(dir.filePath(name), maxBytes);
        // A missing file, a refused one or a read failure is skipped, and that year keeps what it
        // had.
        if (!bytes || !*bytes)
            continue;
        const auto year = parse(**bytes);
        // A file named 2024.json that holds year 2025 is left out, so no year can stand under
        // another's name.
        if (!year || fileName(year->year) != name)
            continue;
        arrangement = arrangement.withYear(year->year, year->days);
    }
    return arrangement;
}

std::expected<void, QString> keep(const QString& folder, int year, const QByteArray& bytes) {
    // mkpath also succeeds when the folder already exists. Its failure names the folder in the
    // message.
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("无法建立文件夹 %1。").arg(folder));
    return AtomicFile::write(QDir(folder).filePath(fileName(year)), bytes);
}

} // namespace kelmo::HolidayFile
