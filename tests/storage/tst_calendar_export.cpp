/*
 * Exercises CalendarExport::encode by reading its output back through libical and checking the
 * components, properties and alarms it wrote. parse() turns the bytes into a Parsed value that
 * holds the owned root and its top-level components in order. Small helpers pull text, dates, X-
 * properties, categories and libical's recorded parse errors out of that value. Dates are compared
 * as "YYYY-MM-DD" strings with a trailing "T" whenever a value carries a time, so a date-only
 * check fails on any timed value. Every export starts from the fixed day exportFrom, which decides
 * where lists of coming lunar days begin.
 */
#include "model/DayLogic.h"
#include "model/lunar/LunarRecurrence.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/IcalHandle.h"
#include "support/StorageFixtures.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <cmath>

using namespace kelmo;
using testing::validItem;

namespace {

const Calendar utcCalendar(QTimeZone::utc());
// The day of the export.
constexpr Day exportFrom(2025, 3, 10);

// The export read back by libical: the calendar and its item components in order.
struct Parsed {
    // Owns the whole parsed tree; the component pointers below point into it and are valid only
    // while it lives.
    ical::ComponentHandle root;
    QList<icalcomponent*> components;
};

Parsed parse(const QByteArray& bytes) {
    // The component list starts empty and is filled only after the root is known to be a
    // VCALENDAR.
    Parsed parsed{ical::ComponentHandle(icalparser_parse_string(bytes.constData())), {}};
    // A null root, meaning text libical could not parse, or any other top-level component ends the
    // test program at once, because nothing after it could be checked.
    if (!parsed.root || icalcomponent_isa(parsed.root.get()) != ICAL_VCALENDAR_COMPONENT)
        qFatal("the export is no calendar");
    // Only direct children of the calendar are taken, so alarms nested in an event are not counted
    // as components.
    for (icalcomponent* c =
             icalcomponent_get_first_component(parsed.root.get(), ICAL_ANY_COMPONENT);
         c; c = icalcomponent_get_next_component(parsed.root.get(), ICAL_ANY_COMPONENT)) {
        parsed.components << c;
    }
    return parsed;
}

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The value of an X- property, or nothing.
std::optional<QString> ownProperty(icalcomponent* component, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        // The first X- property with exactly this name wins; the names are compared byte for byte,
        // so case matters.
        if (qstrcmp(icalproperty_get_x_name(p), name) == 0)
            return text(icalproperty_get_x(p));
    }
    return std::nullopt;
}

QStringList categories(icalcomponent* component) {
    QStringList all;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY)) {
        // Each CATEGORIES property adds one entry, so an event with two such properties yields two
        // strings, as lunarItemIsOneEvent expects.
        all << text(icalproperty_get_categories(p));
    }
    return all;
}

QString propertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    // An absent property gives a null QString, so an isEmpty() check also passes when the property
    // was never written.
    return property ? text(icalproperty_get_value_as_string(property)) : QString();
}

QString dateText(icaltimetype time) {
    // Year, month and day are zero-padded, as in 1962-04-19; the trailing "T" marks a value with a
    // time, so such a value never equals a Day key.
    return QStringLiteral("%1-%2-%3%4")
        .arg(time.year, 4, 10, QLatin1Char('0'))
        .arg(time.month, 2, 10, QLatin1Char('0'))
        .arg(time.day, 2, 10, QLatin1Char('0'))
        .arg(time.is_date ? QString() : QStringLiteral("T"));
}

// Every problem libical found while parsing, which it records as X-LIC-ERROR properties.
QStringList parseErrors(icalcomponent* component) {
    QStringList errors;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        errors << text(icalproperty_get_xlicerror(p));
    }
    // Recurses into every nested component, so errors inside alarms are reported too.
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        errors << parseErrors(c);
    }
    return errors;
}

} // namespace

class CalendarExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers one item of each shape, in order: a yearly birthday event, a yearly anniversary
    // event, an open dated to-do and a completed to-do without a day.
    void everyKindBecomesItsComponent() {
        DayItem birthday =
            validItem(QStringLiteral("妈妈生日"), ItemKind::birthday, Day(1962, 4, 19));
        birthday.important = true;
        birthday.note = QStringLiteral("买花");
        const DayItem anniversary =
            validItem(QStringLiteral("结婚纪念日"), ItemKind::anniversary, Day(2015, 10, 1));
        const DayItem dated = validItem(QStringLiteral("交房租"), ItemKind::task, Day(2024, 3, 10));
        DayItem done = validItem(QStringLiteral("取快递"));
        // Timestamps count seconds from 2001-01-01 UTC, so 725788800.75 is 08:00:00.75 UTC on 1
        // January 2024; the check below expects the fraction dropped, giving 20240101T080000Z.
        done.completedAt = 725788800.75;

        const Parsed parsed =
            parse(CalendarExport::encode({birthday, anniversary, dated, done}, exportFrom));
        // libical records problems as X-LIC-ERROR properties instead of failing, so only an empty
        // list shows the text is well formed.
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
        QCOMPARE(propertyText(parsed.root.get(), ICAL_VERSION_PROPERTY), QStringLiteral("2.0"));
        QVERIFY(!propertyText(parsed.root.get(), ICAL_PRODID_PROPERTY).isEmpty());
        QCOMPARE(parsed.components.size(), 4);

        icalcomponent* event = parsed.components[0];
        QCOMPARE(icalcomponent_isa(event), ICAL_VEVENT_COMPONENT);
        QCOMPARE(text(icalcomponent_get_uid(event)), uuidText(birthday.id));
        QCOMPARE(text(icalcomponent_get_summary(event)), birthday.title);
        QCOMPARE(text(icalcomponent_get_description(event)), birthday.note);
        QCOMPARE(dateText(icalcomponent_get_dtstart(event)), QStringLiteral("1962-04-19"));
        // An all-day event's end is exclusive: it is the day after the start, here 1962-04-20 for
        // a birthday on 1962-04-19.
        QCOMPARE(dateText(icalcomponent_get_dtend(event)), QStringLiteral("1962-04-20"));
        QCOMPARE(propertyText(event, ICAL_RRULE_PROPERTY), QStringLiteral("FREQ=YEARLY"));
        QCOMPARE(propertyText(event, ICAL_CATEGORIES_PROPERTY), QStringLiteral("生日"));
        // The important birthday is written with priority 1; the anniversary, which is not
        // important, gets no PRIORITY at all.
        QCOMPARE(propertyText(event, ICAL_PRIORITY_PROPERTY), QStringLiteral("1"));
        QVERIFY(!propertyText(event, ICAL_DTSTAMP_PROPERTY).isEmpty());
        QCOMPARE(propertyText(parsed.components[1], ICAL_CATEGORIES_PROPERTY),
                 QStringLiteral("纪念日"));
        QVERIFY(propertyText(parsed.components[1], ICAL_PRIORITY_PROPERTY).isEmpty());
        // An item without a note gets no DESCRIPTION, not an empty one.
        QVERIFY(!icalcomponent_get_first_property(parsed.components[1], ICAL_DESCRIPTION_PROPERTY));

        icalcomponent* open = parsed.components[2];
        // Tasks become to-dos: a dated one carries its day as DUE, is NEEDS-ACTION while open and,
        // unlike birthdays and anniversaries, has no RRULE.
        QCOMPARE(icalcomponent_isa(open), ICAL_VTODO_COMPONENT);
        QCOMPARE(dateText(icalcomponent_get_due(open)), QStringLiteral("2024-03-10"));
        QCOMPARE(icalcomponent_get_status(open), ICAL_STATUS_NEEDSACTION);
        QVERIFY(!icalcomponent_get_first_property(open, ICAL_COMPLETED_PROPERTY));
        QVERIFY(!icalcomponent_get_first_property(open, ICAL_RRULE_PROPERTY));

        icalcomponent* closed = parsed.components[3];
        // The completed task has no day, so its to-do has no DUE, which libical reports as a null
        // time.
        QVERIFY(icaltime_is_null_time(icalcomponent_get_due(closed)));
        QCOMPARE(icalcomponent_get_status(closed), ICAL_STATUS_COMPLETED);
        // To the second, in UTC.
        QCOMPARE(propertyText(closed, ICAL_COMPLETED_PROPERTY), QStringLiteral("20240101T080000Z"));
    }

    // Other calendars expand the rule; it must give the days this application shows.
    void yearlyEventsFallWhereTheyFallHere_data() {
        QTest::addColumn<Day>("day");
        QTest::newRow("17 May") << Day(1990, 5, 17);
        QTest::newRow("29 February") << Day(2000, 2, 29);
        QTest::newRow("28 February") << Day(2001, 2, 28);
        QTest::newRow("31 December") << Day(1999, 12, 31);
        QTest::newRow("1 January") << Day(2024, 1, 1);
    }

    // Expands the exported rule with libical over 30 years and compares each occurrence with the
    // day DayLogic::nextOccurrence finds from 1 January of that year, so any disagreement between
    // the written rule and the application's own reckoning shows up, the leap-day rows included.
    void yearlyEventsFallWhereTheyFallHere() {
        QFETCH(Day, day);
        const DayItem item = validItem(QStringLiteral("生日"), ItemKind::birthday, day);
        const Parsed parsed = parse(CalendarExport::encode({item}, exportFrom));
        icalcomponent* event = parsed.components.first();
        const icalrecurrencetype rule =
            icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
        icalrecur_iterator* iterator =
            icalrecur_iterator_new(rule, icalcomponent_get_dtstart(event));
        QVERIFY(iterator);
        // Year n of the loop must match the first occurrence from 1 January of year n: for 31
        // December 1999 that is 1999-12-31, then 2000-12-31, and so on; for 1 January 2024 the
        // start day itself comes first.
        for (qint64 year = day.year; year < day.year + 30; ++year) {
            const icaltimetype next = icalrecur_iterator_next(iterator);
            const std::optional<Day> expected =
                DayLogic::nextOccurrence(item, Day(year, 1, 1), utcCalendar);
            // A birthday has an occurrence in every year, so an empty result fails the row.
            QVERIFY(expected);
            QCOMPARE(dateText(next), expected->key());
        }
        icalrecur_iterator_free(iterator);
    }

    // Each row gives the TRIGGER of every alarm in the order written, with the word TRIGGER cut
    // off, so ":PT9H" means nine hours after the start of the day.
    void reminderIsAnAlarmAtNineOnTheDay_data() {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<bool>("hasDay");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<int>("remindAhead");
        QTest::addColumn<QStringList>("triggers"); // one alarm each
        QTest::newRow("birthday") << ItemKind::birthday << true << true << 0
                                  << QStringList{":PT9H"};
        QTest::newRow("anniversary without reminder")
            << ItemKind::anniversary << true << false << 0 << QStringList();
        // For a to-do the alarm is tied to the end, which is its DUE day, and still rings at
        // 09:00.
        QTest::newRow("task with a day: after its due date")
            << ItemKind::task << true << true << 0 << QStringList{";RELATED=END:PT9H"};
        QTest::newRow("task without a day")
            << ItemKind::task << false << true << 0 << QStringList();
        // A reminder ahead also rings at 09:00 that many days before the day.
        QTest::newRow("birthday 3 days ahead")
            << ItemKind::birthday << true << true << 3 << QStringList{":PT9H", ":-P2DT15H"};
        // A reminder n days ahead rings at 09:00 n days before, which is 9 hours minus n days from
        // the start: one day is -24h + 9h = -15h, three days is -72h + 9h = -63h, written
        // -P2DT15H.
        QTest::newRow("anniversary 1 day ahead")
            << ItemKind::anniversary << true << true << 1 << QStringList{":PT9H", ":-PT15H"};
        QTest::newRow("birthday 7 days ahead")
            << ItemKind::birthday << true << true << 7 << QStringList{":PT9H", ":-P6DT15H"};
        QTest::newRow("ahead without the reminder")
            << ItemKind::birthday << true << false << 3 << QStringList();
        // A task ignores remindAhead: only the alarm on its own day is written.
        QTest::newRow("task never ahead")
            << ItemKind::task << true << true << 3 << QStringList{";RELATED=END:PT9H"};
    }

    void reminderIsAnAlarmAtNineOnTheDay() {
        QFETCH(ItemKind, kind);
        QFETCH(bool, hasDay);
        QFETCH(bool, remind);
        QFETCH(int, remindAhead);
        QFETCH(QStringList, triggers);
        // The day 2024-03-10 is set only when the row asks for one; without a day even a reminder
        // gives no alarm, as the task row shows.
        DayItem item = validItem(QStringLiteral("提醒我"), kind,
                                 hasDay ? std::optional<Day>(Day(2024, 3, 10)) : std::nullopt);
        item.remind = remind;
        item.remindAhead = remindAhead;
        const Parsed parsed = parse(CalendarExport::encode({item}, exportFrom));
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
        icalcomponent* component = parsed.components.first();
        QStringList written;
        // Every alarm must display the item's title; the trigger is read from the serialized
        // property line, so parameters such as RELATED=END stay part of the comparison.
        for (icalcomponent* alarm =
                 icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
             alarm; alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
            QCOMPARE(propertyText(alarm, ICAL_ACTION_PROPERTY), QStringLiteral("DISPLAY"));
            QCOMPARE(propertyText(alarm, ICAL_DESCRIPTION_PROPERTY), item.title);
            icalproperty* property = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            const ical::BufferHandle line(icalproperty_as_ical_string_r(property));
            // The serialized line begins with "TRIGGER"; trimming drops the line ending and
            // removing those seven characters leaves ":PT9H" or ";RELATED=END:PT9H".
            written << QString::fromUtf8(line.get()).trimmed().remove(0, qstrlen("TRIGGER"));
        }
        QCOMPARE(written, triggers);
    }

    // Each row gives the note as written and as libical reads it back; every kind of line break
    // comes back as "\n".
    void textSurvivesTheFile_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("separators the format escapes")
            << QStringLiteral("a,b;c\\d:e\"f") << QStringLiteral("a,b;c\\d:e\"f");
        QTest::newRow("line breaks")
            << QStringLiteral("一\n二\r\n三\r四") << QStringLiteral("一\n二\n三\n四");
        QTest::newRow("control characters are left out")
            << QStringLiteral("a\u0001b\u001fc\u007fd\te") << QStringLiteral("abcd\te");
        // 300 Chinese characters take 900 UTF-8 bytes, so the line must be folded many times, each
        // time between whole characters.
        QTest::newRow("long Chinese text folded on whole characters")
            << QString(300, u'长') << QString(300, u'长');
        QTest::newRow("emoji sequences") << QStringLiteral("家👨‍👩‍👧‍👦👋🏽")
                                         << QStringLiteral("家👨‍👩‍👧‍👦👋🏽");
    }

    void textSurvivesTheFile() {
        QFETCH(QString, written);
        QFETCH(QString, read);
        DayItem item = validItem(QStringLiteral("t"), ItemKind::task);
        item.note = written;
        // The title gets the same text with line breaks turned into spaces, so SUMMARY and
        // DESCRIPTION both carry the hard characters.
        item.title = QString(written).replace(u'\n', u' ').replace(u'\r', u' ');
        const QByteArray bytes = CalendarExport::encode({item}, exportFrom);

        // Lines end in CRLF, hold at most 75 octets, and are folded between characters.
        const QList<QByteArray> lines = bytes.split('\n');
        // The output ends with a line break, so splitting on "\n" leaves an empty last part, which
        // the loop skips.
        QVERIFY(lines.last().isEmpty());
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            QVERIFY2(line.endsWith('\r'), line.constData());
            // The 75-octet limit excludes the "\r"; the "\n" was already removed by the split.
            QVERIFY2(line.size() - 1 <= 75, line.constData());
            // Decoding and re-encoding gives back the same bytes only if the line holds whole
            // UTF-8 characters, so a fold inside a character fails here.
            QVERIFY2(QString::fromUtf8(line).toUtf8() == line, line.constData());
        }
        const Parsed parsed = parse(bytes);
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
        QCOMPARE(text(icalcomponent_get_description(parsed.components.first())), read);
    }

    void timesOutsideTheCalendarsRange() {
        DayItem item = validItem(QStringLiteral("t"), ItemKind::task);
        // -1e12 seconds is about 31,700 years before 2001, far outside the years the format can
        // write.
        item.createdAt = -1e12;
        // Within the year 5000.
        item.updatedAt = 94670000000.0;
        // A NaN completion time cannot be written as a time, yet the item still counts as
        // completed, as the status check below shows.
        item.completedAt = std::nan("");
        const Parsed parsed = parse(CalendarExport::encode({item}, exportFrom));
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
        icalcomponent* todo = parsed.components.first();
        // DTSTAMP is required, so it falls back to a fixed moment; the others are left out.
        QCOMPARE(propertyText(todo, ICAL_DTSTAMP_PROPERTY), QStringLiteral("20010101T000000Z"));
        // CREATED and COMPLETED are optional, so values outside the range are left out.
        QVERIFY(!icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY));
        QVERIFY(!icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY));
        QCOMPARE(icalcomponent_get_status(todo), ICAL_STATUS_COMPLETED);
    }

    // The last day a four-digit year can hold; the day after it would need a five-digit year, yet
    // the export must still parse without errors.
    void lastDayOfTheCalendar() {
        const DayItem item =
            validItem(QStringLiteral("t"), ItemKind::anniversary, Day(9999, 12, 31));
        const Parsed parsed = parse(CalendarExport::encode({item}, exportFrom));
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
        QCOMPARE(dateText(icalcomponent_get_dtstart(parsed.components.first())),
                 QStringLiteral("9999-12-31"));
    }

    // A lunar item is one event on its stored day with its lunar rule (RFC 7529; libical puts
    // BYMONTHDAY first), or, for
    // calendars that do not read such rules, with its coming days listed instead.
    void lunarItemIsOneEvent_data() {
        // Each row gives the stored Gregorian day, the day the export starts from, the rule
        // expected in rule-only mode, and how many coming days the other mode lists.
        QTest::addColumn<Day>("stored");
        QTest::addColumn<Day>("from");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("listedDays");
        // 八月十五, the Mid-Autumn festival of 1950.
        QTest::newRow("八月十五")
            << Day(1950, 9, 26) << exportFrom
            << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8;SKIP=BACKWARD" << 20;
        // 闰二月初一 of 2023.
        QTest::newRow("born in a leap month")
            << Day(2023, 3, 22) << exportFrom
            << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=2L;SKIP=BACKWARD" << 20;
        // 腊月三十, which many years lack.
        QTest::newRow("day 30")
            << Day(2024, 2, 9) << exportFrom
            << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=12;SKIP=BACKWARD" << 20;
        // Coming days are listed only while the lunar table lasts: from 2090 through 2100 that is
        // 11 years, so 11 days instead of 20.
        QTest::newRow("table ends in 2100")
            << Day(1950, 9, 26) << Day(2090, 1, 1)
            << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8;SKIP=BACKWARD" << 11;
        // Before the lunar table: no rule to write, the item still travels.
        QTest::newRow("outside the table") << Day(1880, 5, 1) << exportFrom << "" << 0;
    }

    void lunarItemIsOneEvent() {
        QFETCH(Day, stored);
        QFETCH(Day, from);
        QFETCH(QString, rule);
        QFETCH(int, listedDays);
        DayItem item = validItem(QStringLiteral("奶奶生日"), ItemKind::birthday, stored);
        item.calendar = CalendarSystem::chinese;
        item.remind = true;
        // Reminding a week ahead gives two alarms, one on the day and one seven days before, in
        // both modes.
        item.remindAhead = 7;
        // Both modes must write one event with the same UID, start, alarms, categories and
        // calendar marker; they differ only in RRULE against RDATE.
        for (const auto dates :
             {CalendarExport::LunarDates::ruleOnly, CalendarExport::LunarDates::comingDays}) {
            const QByteArray bytes = CalendarExport::encode({item}, from, dates);
            const Parsed parsed = parse(bytes);
            QCOMPARE(parseErrors(parsed.root.get()), QStringList());
            QCOMPARE(parsed.components.size(), 1);
            icalcomponent* event = parsed.components.first();
            QCOMPARE(text(icalcomponent_get_uid(event)), uuidText(item.id));
            QCOMPARE(dateText(icalcomponent_get_dtstart(event)), stored.key());
            QCOMPARE(icalcomponent_count_components(event, ICAL_VALARM_COMPONENT), 2);
            QCOMPARE(categories(event), (QStringList{"生日", "农历"}));
            QCOMPARE(ownProperty(event, "X-KELMO-CALENDAR"),
                     std::optional(QStringLiteral("chinese")));
            // The single event per item carries no X-KELMO-ITEM, the property the importer uses to
            // merge separate occurrence events of one item.
            QVERIFY(!ownProperty(event, "X-KELMO-ITEM"));
            // In rule-only mode there is no RDATE, and the RRULE text appears once in the raw
            // bytes after unfolding, which removes each CRLF followed by a space.
            if (dates == CalendarExport::LunarDates::ruleOnly) {
                QCOMPARE(propertyText(event, ICAL_RRULE_PROPERTY), rule);
                QVERIFY(!icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));
                // Written once, folded as libical folds it.
                if (!rule.isEmpty())
                    QVERIFY(QByteArray(bytes)
                                .replace("\r\n ", "")
                                .contains("RRULE:" + rule.toLatin1()));
                continue;
            }
            // A rule other calendars would take for a Gregorian one is left out.
            QVERIFY(!icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
            // The listed days must be exactly the successive lunar occurrences from the export
            // day; each search restarts the day after the last match, so no year is repeated or
            // skipped.
            QStringList listed;
            for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
                listed << dateText(icalproperty_get_rdate(p).time);
            }
            QCOMPARE(listed.size(), listedDays);
            std::optional<Day> expected = LunarRecurrence::nextOccurrence(stored, from);
            for (const QString& day : listed) {
                QVERIFY(expected);
                QCOMPARE(day, expected->key());
                const QDate next = expected->gregorianDate()->addDays(1);
                expected = LunarRecurrence::nextOccurrence(
                    stored, Day(next.year(), next.month(), next.day()));
            }
        }
    }

    // A title is one line in every calendar.
    void titleWithLineBreaksIsOneLine() {
        // Each line break and the line separator U+2028 become single spaces in the SUMMARY.
        DayItem item =
            validItem(QStringLiteral("第一行\n第二行\r\n第三行\u2028末"), ItemKind::task);
        const Parsed parsed = parse(CalendarExport::encode({item}, exportFrom));
        QCOMPARE(text(icalcomponent_get_summary(parsed.components.first())),
                 QStringLiteral("第一行 第二行 第三行 末"));
    }

    // Two encodings of the same 200 varied items must match byte for byte, and the output must
    // hold one component per item with no parse errors.
    void sameItemsGiveSameBytes() {
        const DayDocument document = testing::variedDocument(200, 7);
        const QByteArray first = CalendarExport::encode(document.items, exportFrom);
        QCOMPARE(CalendarExport::encode(document.items, exportFrom), first);
        const Parsed parsed = parse(first);
        QCOMPARE(parsed.components.size(), 200);
        QCOMPARE(parseErrors(parsed.root.get()), QStringList());
    }
};

QTEST_GUILESS_MAIN(CalendarExportTest)
#include "tst_calendar_export.moc"
