#pragma once

#include "model/Calendar.h"
#include "model/DayItem.h"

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
    // Events, to-dos and journal entries this application cannot hold: weekly or monthly
    // series, cancelled ones, ones without a title or a readable date, changed instances of a
    // series, journal entries.
    qsizetype skipped = 0;
};

// Yearly all-day events become anniversaries, or birthdays when a category or the title says
// so; single events and to-dos become tasks. Times of day are read in `calendar`'s zone.
// Items get `now` as their update time, and as their creation time when the file has none.
// A text that is no calendar at all gives a description for the user.
std::expected<Result, QString> decode(const QByteArray& bytes, const Calendar& calendar,
                                      Timestamp now);

// The description given for a text that is no calendar.
QString notACalendar();

// At most this much of a calendar's text is parsed; the copies of our own lunar events
// (X-KELMO-ITEM) do not count.
inline constexpr qsizetype maxParsedSize = qsizetype(64) << 20;
// The description given for a calendar with more to parse.
QString tooMuchToRead();

} // namespace kelmo::CalendarImport
