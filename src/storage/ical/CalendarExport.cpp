#include "storage/ical/CalendarExport.h"

#include "model/lunar/ChineseCalendar.h"
#include "model/lunar/LunarRecurrence.h"
#include "storage/ical/IcalHandle.h"
#include "storage/ical/IcalVocabulary.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace kelmo::CalendarExport {

namespace {

using namespace ical;

// Lunar items listed day by day are written with this many coming occurrences.
constexpr int lunarYears = 20;

QByteArray textValue(const QString& text) {
    return plainText(text).toUtf8();
}

// A title stays one line: calendars show a summary on one, and some refuse a line break in it.
QByteArray titleValue(const QString& text) {
    QString line = plainText(text);
    for (QChar& c : line) {
        if (c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return line.toUtf8();
}

// Made from its text: libical's typed constructors refuse years after 3000, which a stored
// day may have.
icalproperty* dateProperty(icalproperty_kind kind, QDate date) {
    icalproperty* property = icalproperty_new(kind);
    const QByteArray text = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    icalproperty_set_value(property, icalvalue_new_from_string(ICAL_DATE_VALUE, text.constData()));
    return property;
}

// The instant in UTC, to the second; nothing for an instant outside the years libical
// writes (1 to 3000).
std::optional<icaltimetype> utcValue(Timestamp timestamp) {
    if (!std::isfinite(timestamp))
        return std::nullopt;
    const double unixSeconds = std::floor(timestamp) + double(referenceDateUnixSeconds);
    // 0001-01-01T00:00:00Z and 3000-12-31T23:59:59Z.
    if (unixSeconds < -62135596800.0 || unixSeconds > 32535215999.0)
        return std::nullopt;
    return icaltime_from_timet_with_zone(time_t(unixSeconds), 0, icaltimezone_get_utc_timezone());
}

icalproperty* xProperty(const char* name, const QByteArray& value) {
    icalproperty* property = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(property, name);
    return property;
}

// An alarm `seconds` after the start of an all-day event, or after a to-do's due date, which
// is the moment its alarm is related to.
icalcomponent* alarmAt(const QByteArray& title, int seconds, bool relatedToDue) {
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(title.constData()));
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(seconds);
    icalproperty* property = icalproperty_new_trigger(trigger);
    if (relatedToDue)
        icalproperty_add_parameter(property, icalparameter_new_related(ICAL_RELATED_END));
    icalcomponent_add_property(alarm, property);
    return alarm;
}

// Every year on the month and day of `date`. 29 February falls on the last day of February,
// so that common years show it on the 28th, as this application does; a plain yearly rule
// would skip those years altogether.
icalrecurrencetype yearlyRule(QDate date) {
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    if (date.month() == 2 && date.day() == 29) {
        rule.by_month[0] = 2;
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month_day[0] = -1;
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return rule;
}

void addCommon(icalcomponent* component, const DayItem& item, const QByteArray& title,
               const QByteArray& uid) {
    icalcomponent_add_property(component, icalproperty_new_uid(uid.constData()));
    // Without a METHOD, DTSTAMP is when the item was last changed: the file stays the same
    // for the same items.
    const icaltimetype epoch =
        icaltime_from_timet_with_zone(referenceDateUnixSeconds, 0, icaltimezone_get_utc_timezone());
    icalcomponent_add_property(component,
                               icalproperty_new_dtstamp(utcValue(item.updatedAt).value_or(epoch)));
    if (const auto created = utcValue(item.createdAt))
        icalcomponent_add_property(component, icalproperty_new_created(*created));
    if (const auto modified = utcValue(item.updatedAt))
        icalcomponent_add_property(component, icalproperty_new_lastmodified(*modified));
    icalcomponent_add_property(component, icalproperty_new_summary(title.constData()));
    if (!item.note.isEmpty()) {
        icalcomponent_add_property(component,
                                   icalproperty_new_description(textValue(item.note).constData()));
    }
    icalcomponent_add_property(component,
                               icalproperty_new_categories(categoryOf(item.kind).toUtf8()));
    if (item.important)
        icalcomponent_add_property(component, icalproperty_new_priority(1));
}

// An all-day event on `date`, recurring by `rule` when one is given.
icalcomponent* allDayEvent(const DayItem& item, QDate date, const QByteArray& uid,
                           std::optional<icalrecurrencetype> rule) {
    const QByteArray title = titleValue(item.title);
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    addCommon(event, item, title, uid);
    icalcomponent_add_property(event, dateProperty(ICAL_DTSTART_PROPERTY, date));
    // An end date as well: some calendars take an all-day event without one for an instant.
    if (const QDate next = date.addDays(1); next.year() <= 9999)
        icalcomponent_add_property(event, dateProperty(ICAL_DTEND_PROPERTY, next));
    if (rule)
        icalcomponent_add_property(event, icalproperty_new_rrule(*rule));
    // A birthday keeps no one busy.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (item.remind)
        icalcomponent_add_component(event, alarmAt(title, morningAlarmSeconds, false));
    // The reminder ahead as well, at 09:00 that many days before each occurrence.
    if (const int ahead = effectiveRemindAhead(item))
        icalcomponent_add_component(event, alarmAt(title, aheadAlarmSeconds(ahead), false));
    return event;
}

// The rule of a lunar item by RFC 7529: every year on its lunar month (a leap month as "4L")
// and day, and on the day before or in the ordinary month in the years without them, as it
// recurs here.
icalproperty* lunarRule(const LunarDate& lunar) {
    const QByteArray text = QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1%2;BYMONTHDAY=%3;"
                                           "SKIP=BACKWARD")
                                .arg(lunar.month)
                                .arg(lunar.leap ? QStringLiteral("L") : QString())
                                .arg(lunar.day)
                                .toLatin1();
    icalproperty* property = icalproperty_new(ICAL_RRULE_PROPERTY);
    icalproperty_set_value(property, icalvalue_new_from_string(ICAL_RECUR_VALUE, text.constData()));
    return property;
}

// The days on which a lunar item comes back, from `from` on, at most `count` of them.
QList<Day> lunarOccurrences(const Day& stored, const Day& from, int count) {
    QList<Day> days;
    std::optional<Day> next = LunarRecurrence::nextOccurrence(stored, from);
    while (next && days.size() < count) {
        days.append(*next);
        const std::optional<QDate> date = next->gregorianDate();
        if (!date)
            break;
        const QDate after = date->addDays(1);
        next =
            LunarRecurrence::nextOccurrence(stored, Day(after.year(), after.month(), after.day()));
    }
    return days;
}

// A lunar birthday or anniversary as one all-day event on its stored day. Calendars that know
// RFC 7529 repeat it by its lunar rule; for those that do not, the coming years' days can be
// listed instead (RDATE), since they would take the rule for a Gregorian one. Our own property
// tells our import its calendar, whatever another program made of the rule.
icalcomponent* lunarEvent(const DayItem& item, QDate stored, const Day& from, LunarDates dates) {
    icalcomponent* event = allDayEvent(item, stored, uuidText(item.id).toUtf8(), std::nullopt);
    icalcomponent_add_property(event, icalproperty_new_categories(QByteArray("农历").constData()));
    icalcomponent_add_property(event,
                               xProperty(calendarProperty, rawValue(item.calendar).toUtf8()));
    const std::optional<LunarDate> lunar = ChineseCalendar::fromGregorian(*item.day);
    // Outside the lunar table there is no rule to write; the item still travels.
    if (!lunar)
        return event;
    if (dates == LunarDates::ruleOnly) {
        icalcomponent_add_property(event, lunarRule(*lunar));
        return event;
    }
    for (const Day& day : lunarOccurrences(*item.day, from, lunarYears)) {
        if (day == *item.day)
            continue;
        icaldatetimeperiodtype value{};
        value.time = icaltime_null_date();
        value.time.year = int(day.year);
        value.time.month = int(day.month);
        value.time.day = int(day.day);
        value.period = icalperiodtype_null_period();
        icalcomponent_add_property(event, icalproperty_new_rdate(value));
    }
    return event;
}

icalcomponent* todo(const DayItem& item, std::optional<QDate> date) {
    const QByteArray title = titleValue(item.title);
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    addCommon(todo, item, title, uuidText(item.id).toUtf8());
    if (date)
        icalcomponent_add_property(todo, dateProperty(ICAL_DUE_PROPERTY, *date));
    if (item.completedAt) {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        if (const auto completed = utcValue(*item.completedAt))
            icalcomponent_add_property(todo, icalproperty_new_completed(*completed));
    } else {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    if (item.remind && date)
        icalcomponent_add_component(todo, alarmAt(title, morningAlarmSeconds, true));
    return todo;
}

} // namespace

QByteArray encode(const QList<DayItem>& items, const Day& from, LunarDates dates) {
    ComponentHandle calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Kelmo//Kelmo " KELMO_VERSION "//ZH"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    // The name calendars give the imported collection.
    icalcomponent_add_property(calendar.get(), xProperty("X-WR-CALNAME", QByteArray("栖页")));

    // Each item is written and freed before the next is made, which keeps the heap small: a
    // fifth faster than one tree of every item for thousands of them.
    const BufferHandle head(icalcomponent_as_ical_string_r(calendar.get()));
    QByteArray text(head.get());
    const QByteArray end = "END:VCALENDAR\r\n";
    if (text.endsWith(end))
        text.chop(end.size());
    text.reserve(text.size() + items.size() * 600);
    for (const DayItem& item : items) {
        const std::optional<QDate> date =
            item.day ? item.day->gregorianDate() : std::optional<QDate>();
        ComponentHandle component;
        if (item.kind == ItemKind::task)
            component.reset(todo(item, date));
        else if (date && item.calendar == CalendarSystem::chinese)
            component.reset(lunarEvent(item, *date, from, dates));
        else if (date)
            component.reset(
                allDayEvent(item, *date, uuidText(item.id).toUtf8(), yearlyRule(*date)));
        if (component) {
            const BufferHandle part(icalcomponent_as_ical_string_r(component.get()));
            text.append(part.get());
        }
    }
    text.append(end);
    return text;
}

} // namespace kelmo::CalendarExport
