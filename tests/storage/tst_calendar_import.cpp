/*
 * Checks CalendarImport::decode on small hand-written calendars. It covers which components become
 * items and of which kind and day, which are skipped and under what reason, and which lossy
 * changes are reported. Helpers build VEVENT and VTODO text with a fixed UID and DTSTAMP, and
 * calendarOf wraps them in a VCALENDAR with CRLF endings. Every decode uses the Shanghai calendar
 * and importTime, so timed values land on Shanghai's local day and a series counts as over when it
 * ended before that moment. decoded() aborts the program when decoding fails, so only the refusal
 * checks call decode directly.
 */
#include "model/DayLogic.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarImport.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace kelmo;

// Lets SkipReason values serve as columns of QTest data tables.
Q_DECLARE_METATYPE(kelmo::CalendarImport::SkipReason)

namespace {

const Calendar shanghai(QTimeZone("Asia/Shanghai"));
// Seconds from 2001-01-01 UTC, a moment in May 2026; series that end before it are over, and the
// remaining occurrences of a finite series start after it.
constexpr Timestamp importTime = 800000000.0;

// The components in a calendar, lines ending in CRLF as the standard has them.
QByteArray calendarOf(const QByteArray& components) {
    // Components are written with bare "\n" for readability and every one becomes CRLF here;
    // escaped "\\n" sequences in values are two characters and stay as they are.
    QByteArray text =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n" + components + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

QByteArray eventText(const QByteArray& lines, const QByteArray& summary = "Gathering") {
    // Every event shares UID test-1: rows that need separate events rename it, and rows whose
    // events belong together, such as a series and its changed instances, keep it.
    return "BEGIN:VEVENT\nUID:test-1\nDTSTAMP:20240101T000000Z\nSUMMARY:" + summary + "\n" + lines +
           "END:VEVENT\n";
}

QByteArray todoText(const QByteArray& lines, const QByteArray& summary = "Errand") {
    return "BEGIN:VTODO\nUID:test-2\nDTSTAMP:20240101T000000Z\nSUMMARY:" + summary + "\n" + lines +
           "END:VTODO\n";
}

// Every caller expects a calendar, so a decode failure is fatal; refusal rows call
// CalendarImport::decode directly instead.
CalendarImport::Result decoded(const QByteArray& bytes) {
    auto result = CalendarImport::decode(bytes, shanghai, importTime);
    if (!result)
        qFatal("not read: %s", qPrintable(result.error()));
    return std::move(*result);
}

QString dayText(const std::optional<Day>& day) {
    // "none" stands for an item without a day, as in the to-do row with no dates.
    return day ? day->key() : QStringLiteral("none");
}

} // namespace

class CalendarImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one component, the kind it must become (empty means skipped and counted
    // once), and its day.
    void componentsBecomeItems_data() {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QString>("kind"); // empty: skipped
        QTest::addColumn<QString>("day");

        // Yearly all-day events: anniversaries, or birthdays by category or title.
        QTest::newRow("yearly all-day")
            << eventText("DTSTART;VALUE=DATE:20150501\nRRULE:FREQ=YEARLY\n") << "anniversary"
            << "2015-05-01";
        QTest::newRow("title says 生日")
            << eventText("DTSTART;VALUE=DATE:19620419\nRRULE:FREQ=YEARLY\n", "妈妈生日")
            << "birthday"
            << "1962-04-19";
        QTest::newRow("title says birthday in any case")
            << eventText("DTSTART;VALUE=DATE:19900101\nRRULE:FREQ=YEARLY\n", "John's BIRTHDAY")
            << "birthday"
            << "1990-01-01";
        // Categories are matched as separate values, so Birthday is found among Family,Birthday.
        QTest::newRow("category says Birthday")
            << eventText(
                   "DTSTART;VALUE=DATE:19900101\nRRULE:FREQ=YEARLY\nCATEGORIES:Family,Birthday\n",
                   "John")
            << "birthday"
            << "1990-01-01";
        QTest::newRow("category 纪念日 outweighs a title with 生日")
            << eventText("DTSTART;VALUE=DATE:20100808\nRRULE:FREQ=YEARLY\nCATEGORIES:纪念日\n",
                         "生日派对上认识")
            << "anniversary"
            << "2010-08-08";
        QTest::newRow("rule repeating the start's month and day")
            << eventText("DTSTART;VALUE=DATE:20150501\nRRULE:FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=1\n")
            << "anniversary"
            << "2015-05-01";
        // BYMONTHDAY=-1 is the last day of February, which for a start on 29 February repeats the
        // start's month and day, so it passes as an anniversary.
        QTest::newRow("29 February on the last day of February")
            << eventText("DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\n")
            << "anniversary"
            << "2000-02-29";
        // A series with an end is no anniversary; this one is over.
        QTest::newRow("yearly series that ended")
            << eventText("DTSTART;VALUE=DATE:20150501\nRRULE:FREQ=YEARLY;COUNT=3\n") << ""
            << "";

        // Series an anniversary cannot hold.
        QTest::newRow("second Sunday of May")
            << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU\n")
            << ""
            << "";
        // INTERVAL=2 skips years, which an anniversary cannot do.
        QTest::newRow("every other year")
            << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=YEARLY;INTERVAL=2\n") << ""
            << "";
        // 10:00 UTC is 18:00 in Shanghai, still 12 May, so the anniversary keeps that day.
        QTest::newRow("yearly at a time of day keeps its day")
            << eventText("DTSTART:20240512T100000Z\nRRULE:FREQ=YEARLY\n") << "anniversary"
            << "2024-05-12";
        QTest::newRow("weekly") << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=WEEKLY\n")
                                << ""
                                << "";
        // An RDATE list without a rule is a finite series, and both its dates, 2024-05-12 and
        // 2025-06-01, fall before the import time, so nothing remains.
        QTest::newRow("list of dates all past")
            << eventText("DTSTART;VALUE=DATE:20240512\nRDATE;VALUE=DATE:20250601\n") << ""
            << "";
        // A changed instance whose series is not in the file is skipped.
        QTest::newRow("changed instance of a series")
            << eventText("DTSTART;VALUE=DATE:20240513\nRECURRENCE-ID;VALUE=DATE:20240512\n") << ""
            << "";
        QTest::newRow("cancelled")
            << eventText("DTSTART;VALUE=DATE:20240512\nSTATUS:CANCELLED\n") << ""
            << "";
        QTest::newRow("no title") << eventText("DTSTART;VALUE=DATE:20240512\n", "") << ""
                                  << "";
        // A title of spaces alone counts as no title.
        QTest::newRow("title of spaces") << eventText("DTSTART;VALUE=DATE:20240512\n", "  ") << ""
                                         << "";
        QTest::newRow("no start") << eventText("") << ""
                                  << "";
        // 29 February 2023 does not exist, so the start cannot be read as a date.
        QTest::newRow("start that is no date") << eventText("DTSTART;VALUE=DATE:20230229\n") << ""
                                               << "";
        QTest::newRow("journal entry")
            << QByteArray("BEGIN:VJOURNAL\nUID:j\nDTSTAMP:20240101T000000Z\n"
                          "SUMMARY:Diary\nDTSTART;VALUE=DATE:20240512\n"
                          "END:VJOURNAL\n")
            << ""
            << "";

        // Single events: tasks on the day they fall on here (the calendar is Shanghai's).
        QTest::newRow("single all-day") << eventText("DTSTART;VALUE=DATE:20240512\n") << "task"
                                        << "2024-05-12";
        // 18:30 UTC plus Shanghai's eight hours is 02:30 on 13 May.
        QTest::newRow("single in UTC, next day here")
            << eventText("DTSTART:20240512T183000Z\n") << "task"
            << "2024-05-13";
        // 22:00 in New York in May is 02:00 UTC on 13 May, which is 10:00 that day in Shanghai.
        QTest::newRow("single in a named zone")
            << eventText("DTSTART;TZID=America/New_York:20240512T220000\n") << "task"
            << "2024-05-13";
        // A floating time has no zone, so its written date is kept even at 23:30.
        QTest::newRow("single floating time keeps its date")
            << eventText("DTSTART:20240512T233000\n") << "task"
            << "2024-05-12";

        // To-dos: tasks, with the due date, else the start, else no day.
        QTest::newRow("to-do due on a day") << todoText("DUE;VALUE=DATE:20240601\n") << "task"
                                            << "2024-06-01";
        // Without DUE the to-do's DTSTART gives the day; with neither, the task has no day.
        QTest::newRow("to-do with a start only")
            << todoText("DTSTART;VALUE=DATE:20240602\n") << "task"
            << "2024-06-02";
        QTest::newRow("to-do without a day") << todoText("") << "task"
                                             << "none";
        // A cancelled to-do is skipped even though it has no day.
        QTest::newRow("cancelled to-do") << todoText("STATUS:CANCELLED\n") << ""
                                         << "";
    }

    // Every item read must pass DayLogic::validate under the same calendar and carry importTime as
    // its last change.
    void componentsBecomeItems() {
        QFETCH(QByteArray, component);
        QFETCH(QString, kind);
        QFETCH(QString, day);
        const CalendarImport::Result result = decoded(calendarOf(component));
        if (kind.isEmpty()) {
            QCOMPARE(result.entries.size(), 0);
            QCOMPARE(result.skipped(), 1);
            return;
        }
        // Accepted rows must skip nothing and yield exactly one item.
        QCOMPARE(result.skipped(), 0);
        QCOMPARE(result.entries.size(), 1);
        const DayItem& item = result.entries.first().item;
        QCOMPARE(rawValue(item.kind), kind);
        QCOMPARE(dayText(item.day), day);
        QVERIFY(DayLogic::validate(item, shanghai).has_value());
        QCOMPARE(item.updatedAt, importTime);
    }

    // Reads one event with escapes, a control byte, priority 2, a CREATED time and an alarm, and
    // one to-do with priority 5 and an alarm but no day.
    void detailsOfAnItem() {
        const CalendarImport::Result result = decoded(calendarOf(
            eventText(
                "DTSTART;VALUE=DATE:20240512\nDESCRIPTION:第一行\\n第二\x01行\\, 逗号\nPRIORITY:2\n"
                "CREATED:20240101T080000Z\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
                "TRIGGER:-PT15M\nEND:VALARM\n",
                "  Lunch\\, with \\;friends\\n  ") +
            todoText("PRIORITY:5\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT15M\n"
                     "END:VALARM\n")));
        QCOMPARE(result.entries.size(), 2);
        const DayItem& lunch = result.entries[0].item;
        // One line, without the space around it.
        QCOMPARE(lunch.title, QStringLiteral("Lunch, with ;friends"));
        // Control characters, which the format does not allow, are left out, as export does.
        QCOMPARE(lunch.note, QStringLiteral("第一行\n第二行, 逗号"));
        // Priority 2 counts as important and the errand's priority 5 does not, so the line between
        // them lies somewhere from 3 to 5.
        QVERIFY(lunch.important);
        QVERIFY(lunch.remind);
        // CREATED 20240101T080000Z is 725788800 seconds after 2001-01-01 UTC.
        QCOMPARE(lunch.createdAt, 725788800.0);
        QVERIFY(!lunch.isCompleted());

        // An alarm means nothing without a day to ring on; priority 5 is not high.
        const DayItem& errand = result.entries[1].item;
        QVERIFY(!errand.remind);
        QVERIFY(!errand.important);
        // Without CREATED, the creation time falls back to the import time.
        QCOMPARE(errand.createdAt, importTime);
    }

    // An alarm at 09:00 one, three or seven days before is a reminder ahead, whoever wrote it.
    void reminderAhead_data() {
        // Each row gives a yearly birthday carrying the listed alarms, and the remindAhead value
        // that must be read from them.
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<int>("remindAhead");
        // Triggers are separated by spaces, each starting with the parameters or colon that follow
        // the word TRIGGER, and each becomes one VALARM.
        const auto yearly = [](const QByteArray& triggers) {
            QByteArray alarms;
            for (const QByteArray& trigger : triggers.split(' ')) {
                alarms += "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER" + trigger +
                          "\nEND:VALARM\n";
            }
            return eventText("DTSTART;VALUE=DATE:19620419\nRRULE:FREQ=YEARLY\n" + alarms,
                             "妈妈生日");
        };
        // -P6DT15H is 6 days and 15 hours before midnight, which is 09:00 seven days before;
        // together with the alarm at 09:00 on the day this reads as 7.
        QTest::newRow("a week ahead from another calendar") << yearly(":PT9H :-P6DT15H") << 7;
        // 63 hours before midnight is 09:00 three days before, so the alarm ahead is enough
        // without an alarm on the day.
        QTest::newRow("only the alarm ahead, in hours") << yearly(";RELATED=START:-PT63H") << 3;
        // The -PT15M alarm does not stand in the way; -PT15H is 09:00 the day before, giving 1.
        QTest::newRow("a day ahead after another alarm") << yearly(":-PT15M :-PT15H") << 1;
        // -P3DT15H is 09:00 four days before, and four is not one of the offered counts of one,
        // three or seven, so nothing ahead is set.
        QTest::newRow("four days ahead is no choice") << yearly(":PT9H :-P3DT15H") << 0;
        // -PT6H is 18:00 the evening before, not 09:00.
        QTest::newRow("the evening before") << yearly(":-PT6H") << 0;
        // Counted from the end, the following midnight, -PT15H is 09:00 on the day itself, so
        // nothing is ahead.
        QTest::newRow("counted from the end") << yearly(";RELATED=END:-PT15H") << 0;
        // An absolute trigger rings at one instant only, so it says nothing about a yearly
        // reminder ahead.
        QTest::newRow("at one instant only") << yearly(";VALUE=DATE-TIME:19620416T010000Z") << 0;
        // A single event becomes a task, and a task keeps only the reminder on its day, even with
        // an alarm at 09:00 three days before.
        QTest::newRow("a task is reminded on its day only")
            << eventText("DTSTART;VALUE=DATE:20240512\nBEGIN:VALARM\nACTION:DISPLAY\n"
                         "DESCRIPTION:x\nTRIGGER:-P2DT15H\nEND:VALARM\n")
            << 0;
    }

    void reminderAhead() {
        QFETCH(QByteArray, component);
        QFETCH(int, remindAhead);
        const CalendarImport::Result result = decoded(calendarOf(component));
        QCOMPARE(result.entries.size(), 1);
        const DayItem& item = result.entries.first().item;
        QVERIFY(item.remind);
        QCOMPARE(item.remindAhead, remindAhead);
        // The value the model uses must equal the stored one.
        QCOMPARE(effectiveRemindAhead(item), remindAhead);
    }

    void lunarItems_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("kind"); // empty: skipped
        QTest::addColumn<QString>("day");
        // Our own export: the occurrences of one item, told apart from another item's.
        const auto occurrence = [](const char* item, const char* date, const char* uidDate) {
            return "BEGIN:VEVENT\nUID:" + QByteArray(item) + "-" + uidDate +
                   "\nDTSTAMP:20240101T000000Z\nSUMMARY:奶奶\nCATEGORIES:生日\nCATEGORIES:农历\n"
                   "DTSTART;VALUE=DATE:" +
                   date + "\nX-KELMO-ITEM:" + item +
                   "\nX-KELMO-CALENDAR:chinese\nX-KELMO-DAY:19500926\nEND:VEVENT\n";
        };
        const char* id = "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01";
        // Two occurrences of one item merge into a single birthday on the stored day, 1950-09-26,
        // not on either occurrence date.
        QTest::newRow("occurrences of one item")
            << occurrence(id, "20251006", "20251006") + occurrence(id, "20260925", "20260925")
            << "birthday"
            << "1950-09-26";
        // With an unknown calendar name or no stored day the occurrence cannot become an item
        // again, so it is skipped.
        QTest::newRow("unknown calendar")
            << QByteArray(occurrence(id, "20251006", "20251006")).replace("chinese", "hebrew") << ""
            << "";
        QTest::newRow("no stored day") << QByteArray(occurrence(id, "20251006", "20251006"))
                                              .replace("X-KELMO-DAY:19500926\n", "")
                                       << ""
                                       << "";

        // Another calendar's lunar rule (RFC 7529) on the start's lunar month and day.
        QTest::newRow("yearly by the Chinese calendar")
            << eventText("DTSTART;VALUE=DATE:19500926\n"
                         "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15\n",
                         "中秋")
            << "anniversary"
            << "1950-09-26";
        // A Chinese rule without BYMONTH or BYMONTHDAY takes both from the start.
        QTest::newRow("Chinese calendar without month and day")
            << eventText("DTSTART;VALUE=DATE:19500926\nRRULE:RSCALE=CHINESE;FREQ=YEARLY\n")
            << "anniversary"
            << "1950-09-26";
        QTest::newRow("Chinese rule on another day")
            << eventText("DTSTART;VALUE=DATE:19500926\n"
                         "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=16\n")
            << ""
            << "";
        // 闰二月初一: here it comes back in the ordinary second month in other years.
        QTest::newRow("start in a leap month")
            << eventText("DTSTART;VALUE=DATE:20230322\nRRULE:RSCALE=CHINESE;FREQ=YEARLY\n")
            << "anniversary"
            << "2023-03-22";
        // A start in a leap month needs BYMONTH with the L suffix, 2L; plain 2 names the ordinary
        // month, no longer matches the start, and is skipped.
        QTest::newRow("leap month named")
            << eventText("DTSTART;VALUE=DATE:20230322\n"
                         "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=2L;BYMONTHDAY=1;SKIP=BACKWARD\n")
            << "anniversary"
            << "2023-03-22";
        QTest::newRow("leap month missing its L")
            << eventText("DTSTART;VALUE=DATE:20230322\n"
                         "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=1\n")
            << ""
            << "";
        // Only the Chinese calendar scale is read; any other scale is skipped.
        QTest::newRow("another calendar scale")
            << eventText("DTSTART;VALUE=DATE:20230322\nRRULE:RSCALE=HEBREW;FREQ=YEARLY\n") << ""
            << "";
    }

    void lunarItems() {
        QFETCH(QByteArray, components);
        QFETCH(QString, kind);
        QFETCH(QString, day);
        const CalendarImport::Result result = decoded(calendarOf(components));
        if (kind.isEmpty()) {
            QCOMPARE(result.entries.size(), 0);
            QCOMPARE(result.skipped(), 1);
            return;
        }
        QCOMPARE(result.skipped(), 0);
        QCOMPARE(result.entries.size(), 1);
        const DayItem& item = result.entries.first().item;
        QCOMPARE(rawValue(item.kind), kind);
        QCOMPARE(dayText(item.day), day);
        // Every accepted row comes back in the Chinese calendar, including rows that carry no
        // X-KELMO-CALENDAR.
        QCOMPARE(item.calendar, CalendarSystem::chinese);
    }

    void lunarItemKeepsItsId() {
        const QByteArray text =
            calendarOf("BEGIN:VEVENT\nUID:0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01-20251006\nDTSTAMP:"
                       "20240101T000000Z\n"
                       "SUMMARY:奶奶\nDTSTART;VALUE=DATE:20251006\nX-KELMO-ITEM:0E7C1A7B-9B6B-4C43-"
                       "8A59-2B1F6D1E5A01\n"
                       "X-KELMO-CALENDAR:chinese\nX-KELMO-DAY:19500926\nEND:VEVENT\n");
        // The id comes from X-KELMO-ITEM, not from the UID, which has the occurrence date
        // appended.
        QCOMPARE(decoded(text).entries.first().item.id,
                 QUuid::fromString(u"0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01"));
    }

    // The events of one lunar item are read once; the rest count as the first one does.
    void eventsOfOneLunarItem_data() {
        // Each row gives the whole calendar text, the number of items and the number of skipped
        // events.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("skipped");
        const QByteArray id = "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01";
        // lines goes in before DTSTART, so a row can give one occurrence a status; every
        // occurrence carries a 09:00 alarm, so the merged item must remind.
        const auto occurrence = [&](const QByteArray& date, const QByteArray& lines = {}) {
            return "BEGIN:VEVENT\nUID:" + id + "-" + date +
                   "\nDTSTAMP:20240101T000000Z\nSUMMARY:奶奶\nCATEGORIES:生日\n" + lines +
                   "DTSTART;VALUE=DATE:" + date + "\nDTEND;VALUE=DATE:" + date +
                   "\nX-KELMO-ITEM:" + id +
                   "\nX-KELMO-CALENDAR:chinese\nX-KELMO-DAY:19500926\nBEGIN:VALARM\n"
                   "ACTION:DISPLAY\nTRIGGER:PT9H\nEND:VALARM\nEND:VEVENT\n";
        };
        const QByteArray cancelled = "STATUS:CANCELLED\n";
        QTest::newRow("every year")
            << calendarOf(occurrence("20251006") + occurrence("20260925") + occurrence("20270915"))
            << 1 << 0;
        // With all three cancelled, each counts as skipped, three in all, and no item is made.
        QTest::newRow("every year cancelled")
            << calendarOf(occurrence("20251006", cancelled) + occurrence("20260925", cancelled) +
                          occurrence("20270915", cancelled))
            << 0 << 3;
        // A cancelled event is skipped even after its item was read.
        QTest::newRow("a later year readable")
            << calendarOf(occurrence("20251006", cancelled) + occurrence("20260925", cancelled) +
                          occurrence("20270915") + occurrence("20281003", cancelled))
            << 1 << 3;
        // The first occurrence read fixes the item; a later one titled x is merged without
        // changing it, so the title check below still holds.
        QTest::newRow("one year with a title of its own")
            << calendarOf(occurrence("20251006") +
                          QByteArray(occurrence("20260925")).replace("SUMMARY:奶奶", "SUMMARY:x") +
                          occurrence("20270915"))
            << 1 << 0;
        // Occurrences in separate VCALENDAR blocks of one file still merge.
        QTest::newRow("years in two calendars")
            << calendarOf(occurrence("20251006")) + calendarOf(occurrence("20260925")) << 1 << 0;
        // Merging goes by X-KELMO-ITEM, so an occurrence without a UID still joins its item.
        QTest::newRow("a year without its own UID")
            << calendarOf(
                   occurrence("20251006") +
                   QByteArray(occurrence("20260925")).replace("UID:" + id + "-20260925\n", ""))
            << 1 << 0;
        const QByteArray otherId = "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A02";
        // Interleaved occurrences of two items give two items, each merged across its two years.
        QTest::newRow("another item between the years")
            << calendarOf(occurrence("20251006") +
                          QByteArray(occurrence("20251006")).replace(id, otherId) +
                          occurrence("20260925") +
                          QByteArray(occurrence("20260925")).replace(id, otherId))
            << 2 << 0;
        // A malformed DTSTART on a later occurrence gives neither an extra item nor a skip, since
        // it counts as the first occurrence already read.
        QTest::newRow("an unreadable start")
            << calendarOf(occurrence("20251006") + occurrence("2026-9-25")) << 1 << 0;
    }

    void eventsOfOneLunarItem() {
        QFETCH(QByteArray, text);
        QFETCH(int, items);
        QFETCH(int, skipped);
        const CalendarImport::Result result = decoded(text);
        QCOMPARE(result.entries.size(), items);
        QCOMPARE(result.skipped(), skipped);
        // Every merged item keeps the first occurrence's title, the stored day, the Chinese
        // calendar and the reminder.
        for (const CalendarImport::Entry& entry : result.entries) {
            const DayItem& item = entry.item;
            QCOMPARE(item.title, QStringLiteral("奶奶"));
            QCOMPARE(dayText(item.day), QStringLiteral("1950-09-26"));
            QCOMPARE(item.calendar, CalendarSystem::chinese);
            QVERIFY(item.remind);
        }
    }

    // Each lunar item is one event: an export of many comes back whole, and well under the
    // size a calendar's text may have.
    void largeExportOfLunarItems() {
        QList<DayItem> items;
#if defined(__SANITIZE_ADDRESS__)
        // Each lunar rule is expanded through ICU, which the sanitizers slow past any limit at
        // full size; the count itself is checked at full size in the ordinary build.
        constexpr int count = 200;
#else
        // 2000 notes of 2000 Chinese characters are 2000 × 6000 = 12,000,000 UTF-8 bytes before
        // escaping and folding, and the export must still stay below a quarter of maxParsedSize.
        constexpr int count = 2000;
#endif
        for (int i = 0; i < count; ++i) {
            DayItem item;
            item.kind = ItemKind::birthday;
            item.calendar = CalendarSystem::chinese;
            item.title = QStringLiteral("奶奶 %1").arg(i);
            item.note = QString(2000, u'长');
            item.remind = true;
            item.remindAhead = 7;
            // Stored days cycle through the years 1950 to 2049, all on 26 September.
            item.day = Day(1950 + i % 100, 9, 26);
            items.append(item);
        }
        for (const CalendarExport::LunarDates dates :
             {CalendarExport::LunarDates::ruleOnly, CalendarExport::LunarDates::comingDays}) {
            // Both modes must bring back every item in export order with its id, day, calendar,
            // note and remindAhead.
            const QByteArray exported = CalendarExport::encode(items, Day(2025, 3, 10), dates);
            QVERIFY(exported.size() < CalendarImport::maxParsedSize / 4);
            const CalendarImport::Result result = decoded(exported);
            QCOMPARE(result.skipped(), 0);
            QCOMPARE(result.entries.size(), items.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                const DayItem& item = result.entries[i].item;
                // Entries come back in export order, so entry i is compared with items[i].
                QCOMPARE(item.id, items[i].id);
                QCOMPARE(item.day, items[i].day);
                QCOMPARE(item.calendar, CalendarSystem::chinese);
                QCOMPARE(item.note, items[i].note);
                QCOMPARE(item.remindAhead, 7);
            }
        }

        // A text of more than that is not parsed, and the message speaks of a calendar file.
        const auto refused = CalendarImport::decode(
            calendarOf(eventText("DTSTART;VALUE=DATE:20240512\nDESCRIPTION:" +
                                 QByteArray(CalendarImport::maxParsedSize, 'x') + "\n")),
            shanghai, importTime);
        // A description of maxParsedSize bytes plus the calendar around it exceeds the limit, so
        // the text is refused.
        QVERIFY(!refused);
        QCOMPARE(refused.error(), QStringLiteral("日历文件超过 64 MB，无法导入。"));
    }

    // Every entry left out is counted under its own reason.
    void skipReasons_data() {
        using R = CalendarImport::SkipReason;
        // Each row gives one component and the single reason it must be counted under.
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<R>("reason");
        QTest::newRow("daily") << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=DAILY\n")
                               << R::dailyRule;
        QTest::newRow("weekly") << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=WEEKLY\n")
                                << R::weeklyRule;
        QTest::newRow("monthly") << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=MONTHLY\n")
                                 << R::monthlyRule;
        QTest::newRow("second Sunday of May")
            << eventText("DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU\n")
            << R::otherRule;
        QTest::newRow("other calendar scale")
            << eventText("DTSTART;VALUE=DATE:20230322\nRRULE:RSCALE=HEBREW;FREQ=YEARLY\n")
            << R::otherRule;
        // An RDATE in a month other than the yearly start's cannot be held by an anniversary and
        // counts as extra dates.
        QTest::newRow("yearly with a date of another month")
            << eventText("DTSTART;VALUE=DATE:20150501\nRRULE:FREQ=YEARLY\n"
                         "RDATE;VALUE=DATE:20160601\n")
            << R::extraDates;
        QTest::newRow("changed instance without its series")
            << eventText("DTSTART;VALUE=DATE:20240513\nRECURRENCE-ID;VALUE=DATE:20240512\n")
            << R::changedInstance;
        QTest::newRow("journal") << QByteArray(
                                        "BEGIN:VJOURNAL\nUID:j\nSUMMARY:Diary\nEND:VJOURNAL\n")
                                 << R::journal;
        QTest::newRow("cancelled")
            << eventText("DTSTART;VALUE=DATE:20240512\nSTATUS:CANCELLED\n") << R::cancelled;
        QTest::newRow("no title") << eventText("DTSTART;VALUE=DATE:20240512\n", "") << R::noTitle;
        QTest::newRow("no start") << eventText("") << R::noDate;
        // An unreadable DUE and an unreadable DTSTART on a to-do both count under dueNotDate.
        QTest::newRow("to-do due on no date") << todoText("DUE:garbage\n") << R::dueNotDate;
        QTest::newRow("to-do starting on no date") << todoText("DTSTART:2020\n") << R::dueNotDate;
        // The weekly series ran until 2020-03-01, long before the import time.
        QTest::newRow("finite series over")
            << eventText("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=WEEKLY;UNTIL=20200301\n")
            << R::seriesEnded;
        // 1000 daily occurrences would each become a task, and a count that large is refused under
        // its own reason.
        QTest::newRow("finite series too long")
            << eventText("DTSTART;VALUE=DATE:20260101\nRRULE:FREQ=DAILY;COUNT=1000\n")
            << R::tooManyOccurrences;
        // Without an end, the daily rule is refused as daily and not as too many occurrences.
        QTest::newRow("endless daily to-do")
            << todoText("DUE;VALUE=DATE:20260101\nRRULE:FREQ=DAILY\n") << R::dailyRule;
    }

    void skipReasons() {
        using R = CalendarImport::SkipReason;
        QFETCH(QByteArray, component);
        QFETCH(R, reason);
        const CalendarImport::Result result = decoded(calendarOf(component));
        QCOMPARE(result.entries.size(), 0);
        // The skipped map must hold exactly this reason with count 1, and skipLines appends " 1 项"
        // to the reason's description.
        QCOMPARE(result.findings.skipped, (QMap<R, qsizetype>{{reason, 1}}));
        QCOMPARE(CalendarImport::skipLines(result.findings),
                 QStringList{CalendarImport::describe(reason) + QStringLiteral(" 1 项")});
    }

    // What an item cannot hold is counted and named; the item keeps its first day.
    void changesAreNamed() {
        // Each event shows one lossy change; the expected days and change lines below trace them
        // in file order.
        const CalendarImport::Result result = decoded(calendarOf(
            eventText("DTSTART;VALUE=DATE:20270205\nDTEND;VALUE=DATE:20270214\n", "春节假期") +
            eventText("DTSTART;VALUE=DATE:20270101\nDURATION:P3D\n", "元旦") +
            eventText("DTSTART:20270105T100000Z\nDTEND:20270105T110000Z\n", "会议") +
            eventText("DTSTART;TZID=Europe/Berlin:20270106T090000\n", "早会") +
            todoText("DUE:20270107T180000Z\n") +
            // Midnight to midnight, as some programs write a whole day.
            eventText("DTSTART;TZID=Europe/Berlin:20200301T000000\n"
                      "DTEND;TZID=Europe/Berlin:20200302T000000\nRRULE:FREQ=YEARLY\n",
                      "Outlook 纪念") +
            eventText("DTSTART:20200302T000000\nRRULE:FREQ=YEARLY\n"
                      "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\n",
                      "Flagged") +
            eventText("DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY\n", "Leap") +
            eventText("DTSTART;VALUE=DATE:20000229\n"
                      "RRULE:RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=FORWARD\n",
                      "Leap forward") +
            eventText("DTSTART;VALUE=DATE:20000229\n"
                      "RRULE:RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=BACKWARD\n",
                      "Leap backward") +
            eventText("DTSTART;VALUE=DATE:20150501\nRRULE:FREQ=YEARLY\n"
                      "EXDATE;VALUE=DATE:20270501\n",
                      "Gaps")));
        QStringList days;
        for (const CalendarImport::Entry& entry : result.entries)
            days << rawValue(entry.item.kind) + u' ' + entry.item.day->key();
        // The 2027-02-05 to 02-14 event (end exclusive, 9 days) and the P3D event keep their first
        // day. 10:00 UTC on 5 January is 18:00 in Shanghai, and 09:00 in Berlin on 6 January is
        // 16:00 there. The DUE at 18:00 UTC on 7 January is 02:00 on 8 January.
        QCOMPARE(days, (QStringList{"task 2027-02-05", "task 2027-01-01", "task 2027-01-05",
                                    "task 2027-01-06", "task 2027-01-08", "anniversary 2020-03-01",
                                    "anniversary 2020-03-02", "anniversary 2000-02-29",
                                    "anniversary 2000-02-29", "anniversary 2000-02-29",
                                    "anniversary 2015-05-01"}));
        QCOMPARE(result.skipped(), 0);
        // Three timed items are counted; the midnight-to-midnight Berlin event and the floating
        // midnight event with the all-day marker count as whole days. Only two of the three 29
        // February series are reported, so one of the SKIP rules already matches where the day
        // falls here in common years.
        QCOMPARE(CalendarImport::changeLines(result.findings),
                 (QStringList{QStringLiteral("3 项有具体时间，导入后只保留日期。"),
                              QStringLiteral("1 项跨越 3 天，导入为 3 天中的第一天。"),
                              QStringLiteral("1 项跨越 9 天，导入为 9 天中的第一天。"),
                              QStringLiteral("1 项每年重复的日程有跳过的年份（EXDATE），"
                                             "导入后每年都会出现。"),
                              QStringLiteral("2 项在 2 月 29 日的每年重复日程，平年导入后在 "
                                             "2 月 28 日。")}));
    }

    // A series with an end gives its remaining occurrences as tasks, left-out days too.
    void finiteSeries_data() {
        // Each row gives one finite series and the days of the tasks it must yield, in order.
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QStringList>("days");
        // COUNT=9 from 2020 runs to 2028; the years before the import time are dropped, leaving
        // 2026, 2027 and 2028.
        QTest::newRow("yearly count")
            << eventText("DTSTART;VALUE=DATE:20200601\nRRULE:FREQ=YEARLY;COUNT=9\n")
            << QStringList{"2026-06-01", "2027-06-01", "2028-06-01"};
        // Mondays from 2026-05-04 to 2026-06-01: 4 May lies before the import time and 18 May is
        // excluded by EXDATE, leaving three.
        QTest::newRow("weekly until, a week left out")
            << eventText("DTSTART;VALUE=DATE:20260504\nRRULE:FREQ=WEEKLY;UNTIL=20260601\n"
                         "EXDATE;VALUE=DATE:20260518\n")
            << QStringList{"2026-05-11", "2026-05-25", "2026-06-01"};
        QTest::newRow("dates listed")
            << eventText("DTSTART;VALUE=DATE:20260601\nRDATE;VALUE=DATE:20260701,20260801\n")
            << QStringList{"2026-06-01", "2026-07-01", "2026-08-01"};
        // 18:00 UTC is 02:00 the next day in Shanghai, so 1 and 2 June become 2 and 3 June.
        QTest::newRow("timed daily count, days here")
            << eventText("DTSTART:20260601T180000Z\nRRULE:FREQ=DAILY;COUNT=2\n")
            << QStringList{"2026-06-02", "2026-06-03"};
        // June has no 31st, so the three monthly occurrences are 31 May, 31 July and 31 August.
        QTest::newRow("to-do monthly count")
            << todoText("DUE;VALUE=DATE:20260531\nRRULE:FREQ=MONTHLY;COUNT=3\n")
            << QStringList{"2026-05-31", "2026-07-31", "2026-08-31"};
    }

    void finiteSeries() {
        QFETCH(QByteArray, component);
        QFETCH(QStringList, days);
        const CalendarImport::Result result = decoded(calendarOf(component));
        QCOMPARE(result.skipped(), 0);
        QStringList read;
        QSet<QUuid> ids;
        // Every entry of a finite series is a task, whatever the source component was.
        for (const CalendarImport::Entry& entry : result.entries) {
            QCOMPARE(entry.item.kind, ItemKind::task);
            read << entry.item.day->key();
            ids.insert(entry.item.id);
        }
        QCOMPARE(read, days);
        // Each task gets an id of its own.
        QCOMPARE(ids.size(), days.size());
        QCOMPARE(result.findings.finiteSeries, 1);
        QCOMPARE(result.findings.seriesTasks, days.size());
        // The same tasks at the next import: found as duplicates.
        QCOMPARE(decoded(calendarOf(component)).entries.first().item.id,
                 result.entries.first().item.id);
    }

    // Birthdays as a web calendar exports them: yearly with one changed instance per year, or
    // year by year as extra dates, marked by a category or a property of its own.
    void birthdaysOfAWebCalendar() {
        // The series and its two changed instances share UID test-1, so the instances belong to
        // it; only the instance moved from 17 to 18 March is counted, as a changed instance.
        const QByteArray overrides =
            eventText("DTSTART;VALUE=DATE:19900317\nRRULE:FREQ=YEARLY\nCATEGORIES:BIRTHDAY\n",
                      "张三") +
            eventText("DTSTART;VALUE=DATE:20250317\nRECURRENCE-ID;VALUE=DATE:20250317\n", "张三") +
            eventText("DTSTART;VALUE=DATE:20260318\nRECURRENCE-ID;VALUE=DATE:20260317\n", "张三");
        // The listed birthday gets its own UID, test-3, so it is read as a separate item, taken as
        // a birthday through X-EVENT-TYPE.
        const QByteArray listed =
            QByteArray(eventText("DTSTART;VALUE=DATE:20240920\nRDATE;VALUE=DATE:20250920,"
                                 "20260920,20270920\nX-EVENT-TYPE:birthday\n",
                                 "李四"))
                .replace("UID:test-1", "UID:test-3");
        const CalendarImport::Result result = decoded(calendarOf(overrides + listed));
        QCOMPARE(result.entries.size(), 2);
        QCOMPARE(result.entries[0].item.kind, ItemKind::birthday);
        QCOMPARE(dayText(result.entries[0].item.day), QStringLiteral("1990-03-17"));
        QCOMPARE(result.entries[1].item.kind, ItemKind::birthday);
        QCOMPARE(dayText(result.entries[1].item.day), QStringLiteral("2024-09-20"));
        // The instance moved to another day is one the birthday cannot hold.
        QCOMPARE(result.findings.skipped, (QMap<CalendarImport::SkipReason, qsizetype>{
                                              {CalendarImport::SkipReason::changedInstance, 1}}));
    }

    void completedToDos_data() {
        QTest::addColumn<QByteArray>("lines");
        // Each row gives to-do lines and the expected completion time, or none while the to-do is
        // open.
        QTest::addColumn<std::optional<Timestamp>>("completedAt");
        QTest::newRow("status and time")
            << QByteArray("STATUS:COMPLETED\nCOMPLETED:20240101T080000Z\n")
            << std::optional<Timestamp>(725788800.0);
        QTest::newRow("time alone")
            << QByteArray("COMPLETED:20240101T080000Z\n") << std::optional<Timestamp>(725788800.0);
        // Without COMPLETED, the last modification gives the moment, and without that the import
        // time does.
        QTest::newRow("status alone: last change")
            << QByteArray("STATUS:COMPLETED\nLAST-MODIFIED:20240101T080000Z\n")
            << std::optional<Timestamp>(725788800.0);
        QTest::newRow("status alone: now")
            << QByteArray("STATUS:COMPLETED\n") << std::optional<Timestamp>(importTime);
        QTest::newRow("in process")
            << QByteArray("STATUS:IN-PROCESS\n") << std::optional<Timestamp>();
        QTest::newRow("all percent done")
            << QByteArray("PERCENT-COMPLETE:100\nCOMPLETED:20240101T080000Z\n")
            << std::optional<Timestamp>(725788800.0);
        QTest::newRow("all percent done, no time")
            << QByteArray("PERCENT-COMPLETE:100\n") << std::optional<Timestamp>(importTime);
        // Only 100 percent counts as done.
        QTest::newRow("most percent done")
            << QByteArray("PERCENT-COMPLETE:99\n") << std::optional<Timestamp>();
    }

    void completedToDos() {
        QFETCH(QByteArray, lines);
        QFETCH(std::optional<Timestamp>, completedAt);
        const CalendarImport::Result result = decoded(calendarOf(todoText(lines)));
        QCOMPARE(result.entries.size(), 1);
        QCOMPARE(result.entries.first().item.completedAt, completedAt);
    }

    void identifiers() {
        QByteArray text = eventText("DTSTART;VALUE=DATE:20240512\n");
        // Each call copies the base event and swaps in a UID, leaving text unchanged.
        const auto withUid = [&](const QByteArray& uid) {
            return QByteArray(text).replace("UID:test-1", "UID:" + uid);
        };
        const CalendarImport::Result result = decoded(calendarOf(
            withUid("0e7c1a7b-9b6b-4c43-8a59-2b1f6d1e5a01") +
            withUid("{0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A02}") + withUid("abc@example.org") +
            withUid("abd@example.org") + QByteArray(text).replace("UID:test-1\n", "")));
        // All five events are read, including the one without a UID.
        QCOMPARE(result.entries.size(), 5);
        // Our own identifiers come back as they were, in either case.
        QCOMPARE(result.entries[0].item.id,
                 QUuid::fromString(u"0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01"));
        QCOMPARE(result.entries[1].item.id,
                 QUuid::fromString(u"0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A02"));
        // Another calendar's identifier maps to the same id at every import, one per identifier.
        const QUuid foreign = result.entries[2].item.id;
        // A foreign UID gives a non-null id that recurs at the next import and differs for a
        // different UID.
        QVERIFY(!foreign.isNull());
        QCOMPARE(decoded(calendarOf(withUid("abc@example.org"))).entries.first().item.id, foreign);
        QVERIFY(result.entries[3].item.id != foreign);
        QVERIFY(!result.entries[4].item.id.isNull());
    }

    void overlongTextIsShortenedAndFlagged() {
        // A skin-toned emoji is one character of two code points and four UTF-16 units.
        const QString emoji = QStringLiteral("👋🏽");
        QString title;
        for (int i = 0; i < 250; ++i)
            title += emoji;
        // 20001 bytes is one over the 20000 the note keeps.
        const QByteArray note(20001, 'n');
        const CalendarImport::Result result = decoded(calendarOf(
            eventText("DTSTART;VALUE=DATE:20240512\nDESCRIPTION:" + note + "\n", title.toUtf8()) +
            todoText("", QString(200, u'长').toUtf8())));
        QCOMPARE(result.entries.size(), 2);
        const CalendarImport::Entry& shortened = result.entries[0];
        QVERIFY(shortened.titleShortened);
        QVERIFY(shortened.noteShortened);
        // 250 skin-toned emoji are 250 characters but 1000 UTF-16 units; 200 characters of four
        // units each is title.left(800), so no emoji is split.
        QCOMPARE(shortened.item.title, title.left(200 * emoji.size()));
        QCOMPARE(shortened.item.note.size(), 20000);
        QVERIFY(DayLogic::validate(shortened.item, shanghai).has_value());
        // Exactly 200 characters fit.
        QVERIFY(!result.entries[1].titleShortened);
        // 200 characters of one UTF-16 unit each are exactly the limit, so nothing is cut.
        QCOMPARE(result.entries[1].item.title.size(), 200);

        // The kind is told from the whole title, before it is cut.
        const QByteArray longBirthday =
            QString(QString(210, u'长') + QStringLiteral("的生日")).toUtf8();
        // The birthday word follows 210 characters, past the 200-character cut, yet the kind is
        // still birthday.
        const CalendarImport::Result birthday = decoded(calendarOf(
            eventText("DTSTART;VALUE=DATE:19700101\nRRULE:FREQ=YEARLY\n", longBirthday)));
        QCOMPARE(birthday.entries.first().item.kind, ItemKind::birthday);
        QVERIFY(birthday.entries.first().titleShortened);
    }

    void layoutsOtherCalendarsWrite() {
        // Line feeds alone, a byte-order mark, a folded line, two calendars in one file, and
        // lower-case names.
        const QByteArray text = "\xEF\xBB\xBF"
                                "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\n"
                                "SUMMARY:Long\n  title\ndtstart;value=date:20240512\nEND:VEVENT\n"
                                "END:VCALENDAR\nBEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nUID:b\n"
                                "SUMMARY:Second\nEND:VTODO\nEND:VCALENDAR\n";
        // The continuation line "  title" loses one leading space when unfolded, giving "Long
        // title"; lower-case names are read, and so is the second calendar's to-do.
        const CalendarImport::Result result = decoded(text);
        QCOMPARE(result.entries.size(), 2);
        QCOMPARE(result.entries[0].item.title, QStringLiteral("Long title"));
        QCOMPARE(dayText(result.entries[0].item.day), QStringLiteral("2024-05-12"));
        QCOMPARE(result.entries[1].item.title, QStringLiteral("Second"));
    }

    void aCalendarWithNothingToImport() {
        // A time zone definition is neither an item nor a skip.
        const CalendarImport::Result result = decoded(calendarOf(
            "BEGIN:VTIMEZONE\nTZID:Asia/Shanghai\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
            "TZOFFSETFROM:+0800\nTZOFFSETTO:+0800\nEND:STANDARD\nEND:VTIMEZONE\n"));
        QCOMPARE(result.entries.size(), 0);
        QCOMPARE(result.skipped(), 0);
    }

    void textsThatAreNoCalendar_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("买菜\n交房租\n");
        QTest::newRow("data file") << QByteArray("{\"items\" : [], \"schema\" : 1}\n");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("contact card")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zhang San\r\nBDAY:1990-05-17\r\n"
                          "END:VCARD\r\n");
        // A NUL byte inside otherwise valid calendar text makes the whole input be refused.
        QTest::newRow("NUL inside a calendar") << calendarOf(QByteArray("X-A:\0b\n", 7));
    }

    void textsThatAreNoCalendar() {
        QFETCH(QByteArray, bytes);
        const auto result = CalendarImport::decode(bytes, shanghai, importTime);
        QVERIFY(!result);
        // Every such input gives the same notACalendar() message.
        QCOMPARE(result.error(), CalendarImport::notACalendar());
    }
};

QTEST_GUILESS_MAIN(CalendarImportTest)
#include "tst_calendar_import.moc"
