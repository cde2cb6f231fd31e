#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What reading a calendar file found beside the items it gives: what it left out and why, and
// what it changed to fit an item. The preview and the command line say all of it.
namespace kelmo::CalendarImport {

// Why an entry of the file gives no item, in the order the reasons are listed.
enum class SkipReason {
    cancelled,
    noTitle,
    noDate,
    dueNotDate,
    dailyRule,
    weeklyRule,
    monthlyRule,
    otherRule,
    extraDates,
    changedInstance,
    journal,
    seriesEnded,
    tooManyOccurrences,
    invalid,
};

// The text encoding the file was read in.
enum class Encoding { utf8, gb18030 };

struct Findings {
    Encoding encoding = Encoding::utf8;
    QMap<SkipReason, qsizetype> skipped;
    // Entries with a time of day, of which only the day is kept.
    qsizetype timed = 0;
    // All-day entries over several days, by their number of days: the first day is kept.
    QMap<qsizetype, qsizetype> spans;
    // Series with an end, and the single tasks their remaining occurrences became.
    qsizetype finiteSeries = 0;
    qsizetype seriesTasks = 0;
    // Yearly items whose left-out years (EXDATE) an item cannot keep.
    qsizetype exceptionsDropped = 0;
    // Yearly items on 29 February that other years show on 1 March or not at all; here they
    // fall on 28 February.
    qsizetype leapDayMoved = 0;
    // Lunar items that in years without their day or leap month are left out or come later;
    // here they fall on the day before, or in the ordinary month.
    qsizetype lunarDayMoved = 0;

    qsizetype skippedTotal() const;
    void skip(SkipReason reason, qsizetype count = 1) { skipped[reason] += count; }
};

// The name of the kind of entries a reason leaves out: "按天重复的日程".
QString describe(SkipReason reason);

// One line for each change made to fit the items, the encoding first when it was not UTF-8.
QStringList changeLines(const Findings& findings);
// One line for each reason anything was left out, with its count: "按天重复的日程 2 项".
QStringList skipLines(const Findings& findings);

} // namespace kelmo::CalendarImport
