#pragma once

#include "model/Calendar.h"
#include "model/DayItem.h"
#include "storage/ical/ImportFindings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <expected>

// Reading an iCalendar file (RFC 5545) from another calendar as items of this application.
namespace kelmo::CalendarImport {

// One item read from the file, ready to be stored. A title longer than the 200 characters an
// item may have, or a note longer than 20 000, is cut to fit; the flags tell the user so.
struct Entry {
    DayItem item;
    bool titleShortened = false;
    bool noteShortened = false;
};

struct Result {
    // In the order of the file.
    QList<Entry> entries;
    // What was left out and why, and what was changed to fit.
    Findings findings;

    qsizetype skipped() const { return findings.skippedTotal(); }
};

// Yearly all-day events become anniversaries, or birthdays when a category, an X- property or
// the title says so; yearly rules by the Chinese calendar (RFC 7529) lunar ones. Single events
// and to-dos become tasks, and a series with an end its remaining occurrences as single tasks.
// Times of day are read in `calendar`'s zone; `now` is the day series are counted from, the
// items' update time and their creation time when the file has none. A text that is no
// calendar at all, or one that cannot be read safely, gives a description for the user.
std::expected<Result, QString> decode(const QByteArray& bytes, const Calendar& calendar,
                                      Timestamp now);

// The description given for a text that is no calendar.
QString notACalendar();

// At most this much of a calendar's text is parsed.
inline constexpr qsizetype maxParsedSize = qsizetype(64) << 20;
// The description given for a calendar with more to parse.
QString tooMuchToRead();

} // namespace kelmo::CalendarImport
