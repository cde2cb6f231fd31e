#include "storage/ical/CalendarImport.h"

#include "model/DayLogic.h"
#include "model/lunar/ChineseCalendar.h"
#include "storage/ical/IcalHandle.h"
#include "storage/ical/IcalVocabulary.h"
#include "storage/ical/RepeatedEvents.h"

#include <QDate>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace kelmo::CalendarImport {

namespace {

using namespace ical;

// Identifiers of other calendars are rarely UUIDs. Each one is mapped to the same UUID every
// time, so that importing the same file again finds the items it brought in before.
const QUuid foreignIdentifiers = QUuid::fromString(u"6f9d3c2e-8a41-4b7e-9c55-1d2e3f4a5b6c");

QUuid idFor(const char* uid) {
    const QByteArray text(uid ? uid : "");
    if (text.trimmed().isEmpty())
        return QUuid::createUuid();
    if (text.size() == 36 || text.size() == 38) {
        const QUuid parsed = QUuid::fromString(QString::fromLatin1(text));
        if (!parsed.isNull())
            return parsed;
    }
    return QUuid::createUuidV5(foreignIdentifiers, text);
}

// The first `limit` user-perceived characters of `text`.
QString firstCharacters(const QString& text, qsizetype limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < limit && (end = finder.toNextBoundary()) != -1)
        ++count;
    return text.left(end);
}

// Whether `text` has more than `limit` characters; no text has more characters than UTF-16
// units, so most need no counting.
bool exceeds(const QString& text, qsizetype limit) {
    return text.size() > limit && DayLogic::characterCount(text) > limit;
}

// A title is one line: line breaks become spaces.
QString titleText(const char* summary) {
    QString title = plainText(QString::fromUtf8(summary ? summary : ""));
    for (QChar& c : title) {
        if (c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return DayLogic::trimmed(title);
}

// libical keeps what a file says, 2015-55-75 included.
bool realTime(icaltimetype time) {
    if (icaltime_is_null_time(time) || !QDate::isValid(time.year, time.month, time.day))
        return false;
    return time.is_date || (time.hour >= 0 && time.hour < 24 && time.minute >= 0 &&
                            time.minute < 60 && time.second >= 0 && time.second <= 60);
}

// An instant in the years the export can write again (1 to 3000), or nothing.
std::optional<Timestamp> timestampOf(icaltimetype time) {
    if (!realTime(time) || time.year < 1 || time.year > 3000)
        return std::nullopt;
    const time_t seconds =
        icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone());
    return double(seconds) - double(referenceDateUnixSeconds);
}

// A date stays the day written; a time of day in a known zone, or in UTC, is the day it falls
// on here. A time without a zone (a "floating" time) is the same wall-clock time everywhere.
std::optional<Day> dayOf(icaltimetype time, const Calendar& calendar) {
    if (!realTime(time))
        return std::nullopt;
    if (time.is_date || !time.zone)
        return Day(time.year, time.month, time.day);
    const time_t seconds = icaltime_as_timet_with_zone(time, time.zone);
    return Day::fromInstant(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), calendar);
}

bool unused(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool onlyValue(const short* values, int value) {
    return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A yearly rule with nothing but a month and a day of the month.
bool yearlyByMonthAndDay(const icalrecurrencetype& rule) {
    return rule.freq == ICAL_YEARLY_RECURRENCE && rule.interval <= 1 && unused(rule.by_second) &&
           unused(rule.by_minute) && unused(rule.by_hour) && unused(rule.by_day) &&
           unused(rule.by_year_day) && unused(rule.by_week_no) && unused(rule.by_set_pos);
}

bool isScale(const icalrecurrencetype& rule, const char* scale) {
    return rule.rscale && qstricmp(rule.rscale, scale) == 0;
}

// Every year on the start's month and day, which is all an anniversary can be. The last day of
// February for a start on 29 February is the same thing as this application sees it.
bool plainYearly(const icalrecurrencetype& rule, icaltimetype start) {
    if (!yearlyByMonthAndDay(rule) || (rule.rscale && *rule.rscale && !isScale(rule, "GREGORIAN")))
        return false;
    if (!unused(rule.by_month) && !onlyValue(rule.by_month, start.month))
        return false;
    if (unused(rule.by_month_day) || onlyValue(rule.by_month_day, start.day))
        return true;
    return start.month == 2 && start.day == 29 && onlyValue(rule.by_month_day, -1);
}

// Every year on the start's lunar month and day (RFC 7529), as a lunar anniversary recurs. A
// start in a leap month is left alone: such a rule may skip the years without that month,
// where an anniversary here comes back in the ordinary month.
bool lunarYearly(const icalrecurrencetype& rule, const Day& start) {
    if (!yearlyByMonthAndDay(rule) || !isScale(rule, "CHINESE"))
        return false;
    const std::optional<LunarDate> lunar = ChineseCalendar::fromGregorian(start);
    if (!lunar || lunar->leap)
        return false;
    if (!unused(rule.by_month) &&
        !(rule.by_month[1] == ICAL_RECURRENCE_ARRAY_MAX &&
          !icalrecurrencetype_month_is_leap(rule.by_month[0]) &&
          icalrecurrencetype_month_month(rule.by_month[0]) == lunar->month)) {
        return false;
    }
    return unused(rule.by_month_day) || onlyValue(rule.by_month_day, lunar->day);
}

// The value of one of our own properties, or nothing.
std::optional<QString> ownProperty(icalcomponent* component, const char* name) {
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY);
         property; property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char* propertyName = icalproperty_get_x_name(property);
        if (propertyName && qstricmp(propertyName, name) == 0)
            return QString::fromUtf8(icalproperty_get_x(property)).trimmed();
    }
    return std::nullopt;
}

std::optional<Day> compactDay(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return std::nullopt;
    return Day(date.year(), date.month(), date.day());
}

QStringList categoriesOf(icalcomponent* component) {
    QStringList categories;
    for (icalproperty* property =
             icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY);
         property;
         property = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY)) {
        if (const char* value = icalproperty_get_categories(property))
            categories += QString::fromUtf8(value).split(u',', Qt::SkipEmptyParts);
    }
    return categories;
}

ItemKind yearlyKind(icalcomponent* component, const QString& title) {
    for (const QString& category : categoriesOf(component)) {
        const std::optional<ItemKind> kind = kindOfCategory(category);
        if (kind && *kind != ItemKind::task)
            return *kind;
    }
    return namesBirthday(title) ? ItemKind::birthday : ItemKind::anniversary;
}

// The lead time of an alarm at 09:00 one, three or seven days before an all-day event (the
// days a reminder ahead can have), or 0.
int remindAheadOf(icalcomponent* component) {
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
        icalproperty* property = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!property)
            continue;
        // Counted from the start of the day; an alarm at a fixed instant rings in one year only.
        icalparameter* related = icalproperty_get_first_parameter(property, ICAL_RELATED_PARAMETER);
        if (related && icalparameter_get_related(related) != ICAL_RELATED_START)
            continue;
        const icaltriggertype trigger = icalproperty_get_trigger(property);
        if (!icaltime_is_null_time(trigger.time) ||
            icaldurationtype_is_bad_duration(trigger.duration))
            continue;
        const int seconds = icaldurationtype_as_int(trigger.duration);
        for (const int days : remindAheadChoices) {
            if (seconds == aheadAlarmSeconds(days))
                return days;
        }
    }
    return 0;
}

bool has(icalcomponent* component, icalproperty_kind kind) {
    return icalcomponent_get_first_property(component, kind) != nullptr;
}

class Reader {
public:
    Reader(const Calendar& calendar, Timestamp now) : m_calendar(calendar), m_now(now) {}

    void read(icalcomponent* component) {
        switch (icalcomponent_isa(component)) {
        case ICAL_VEVENT_COMPONENT:
        case ICAL_VTODO_COMPONENT:
            if (readItem(component) == Outcome::skipped)
                ++m_result.skipped;
            return;
        case ICAL_VJOURNAL_COMPONENT:
            ++m_result.skipped;
            return;
        case ICAL_XROOT_COMPONENT:
        case ICAL_VCALENDAR_COMPONENT:
            for (icalcomponent* child =
                     icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
                 child; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
                read(child);
            }
            return;
        default:
            // Time zones, free/busy and the like describe no item.
            return;
        }
    }

    // Whether an event naming this item (X-KELMO-ITEM) became an item.
    bool readLunarItem(const QString& item) const { return m_lunarItems.contains(item); }

    Result take() { return std::move(m_result); }

private:
    // A component becomes an item, is skipped, or is another occurrence of a lunar item read
    // before.
    enum class Outcome { item, skipped, sameItem };

    Outcome readItem(icalcomponent* component) {
        // A changed instance of a series belongs to a series this application cannot hold.
        if (has(component, ICAL_RECURRENCEID_PROPERTY))
            return Outcome::skipped;
        const icalproperty_status status = icalcomponent_get_status(component);
        if (status == ICAL_STATUS_CANCELLED)
            return Outcome::skipped;

        // The events of one lunar item carry its id; the first of them stands for it.
        const std::optional<QString> lunarItem = ownProperty(component, itemProperty);
        if (lunarItem && m_lunarItems.contains(*lunarItem))
            return Outcome::sameItem;

        Entry entry;
        DayItem& item = entry.item;
        // The whole title tells the kind; the item keeps what fits.
        item.title = titleText(icalcomponent_get_summary(component));
        if (item.title.isEmpty())
            return Outcome::skipped;
        const bool event = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
        if (event) {
            if (!readEventDay(component, item))
                return Outcome::skipped;
        } else {
            readTodo(component, item);
        }
        if (exceeds(item.title, DayLogic::maxTitleCharacters)) {
            item.title =
                DayLogic::trimmed(firstCharacters(item.title, DayLogic::maxTitleCharacters));
            entry.titleShortened = true;
        }
        if (item.day && !item.day->gregorianDate())
            return Outcome::skipped;

        item.id = lunarItem ? idFor(lunarItem->toUtf8().constData())
                            : idFor(icalcomponent_get_uid(component));
        QString note = plainText(QString::fromUtf8(icalcomponent_get_description(component)));
        if (exceeds(note, DayLogic::maxNoteCharacters)) {
            note = firstCharacters(note, DayLogic::maxNoteCharacters);
            entry.noteShortened = true;
        }
        item.note = note;
        if (icalproperty* priority =
                icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY)) {
            const int value = icalproperty_get_priority(priority);
            item.important = value >= 1 && value <= 4;
        }
        item.remind =
            item.day && icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
        if (item.remind && item.kind != ItemKind::task)
            item.remindAhead = remindAheadOf(component);
        item.createdAt = m_now;
        if (icalproperty* created =
                icalcomponent_get_first_property(component, ICAL_CREATED_PROPERTY)) {
            item.createdAt = timestampOf(icalproperty_get_created(created)).value_or(m_now);
        }
        item.updatedAt = m_now;

        if (!DayLogic::validate(item, m_calendar))
            return Outcome::skipped;
        if (lunarItem)
            m_lunarItems.insert(*lunarItem);
        m_result.entries.append(std::move(entry));
        return Outcome::item;
    }

    bool readEventDay(icalcomponent* component, DayItem& item) {
        // A lunar item written by this application: its calendar and stored day, whichever
        // occurrence this event shows.
        if (const std::optional<QString> calendar = ownProperty(component, calendarProperty)) {
            const std::optional<CalendarSystem> system = calendarSystemFromRawValue(*calendar);
            const std::optional<QString> stored = ownProperty(component, storedDayProperty);
            if (!system || !stored)
                return false;
            item.calendar = *system;
            item.kind = yearlyKind(component, item.title);
            item.day = compactDay(*stored);
            return item.day.has_value();
        }
        const icaltimetype start = icalcomponent_get_dtstart(component);
        if (icalproperty* property =
                icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)) {
            if (!start.is_date)
                return false;
            const icalrecurrencetype rule = icalproperty_get_rrule(property);
            if (lunarYearly(rule, Day(start.year, start.month, start.day)))
                item.calendar = CalendarSystem::chinese;
            else if (!plainYearly(rule, start))
                return false;
            item.kind = yearlyKind(component, item.title);
        } else if (has(component, ICAL_RDATE_PROPERTY)) {
            // A list of dates, which no single item can hold.
            return false;
        } else {
            item.kind = ItemKind::task;
        }
        item.day = dayOf(start, m_calendar);
        return item.day.has_value();
    }

    void readTodo(icalcomponent* component, DayItem& item) {
        item.kind = ItemKind::task;
        icaltimetype due = icalcomponent_get_due(component);
        if (icaltime_is_null_time(due))
            due = icalcomponent_get_dtstart(component);
        item.day = dayOf(due, m_calendar);

        icalproperty* completed =
            icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY);
        if (!completed && icalcomponent_get_status(component) != ICAL_STATUS_COMPLETED)
            return;
        std::optional<Timestamp> when;
        if (completed)
            when = timestampOf(icalproperty_get_completed(completed));
        if (!when) {
            if (icalproperty* modified =
                    icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY)) {
                when = timestampOf(icalproperty_get_lastmodified(modified));
            }
        }
        item.completedAt = when.value_or(m_now);
    }

    const Calendar& m_calendar;
    Timestamp m_now;
    Result m_result;
    QSet<QString> m_lunarItems;
};

} // namespace

QString notACalendar() {
    return QStringLiteral("这不是可以识别的日历文件（iCalendar .ics）。");
}

QString tooMuchToRead() {
    return QStringLiteral("日历内容超过 %1 MB，无法导入。").arg(maxParsedSize >> 20);
}

std::expected<Result, QString> decode(const QByteArray& bytes, const Calendar& calendar,
                                      Timestamp now) {
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // libical reads up to the first NUL; a text file has none.
    if (text.contains('\0'))
        return std::unexpected(notACalendar());

    const WithoutCopies condensed = withoutRepeatedEvents(text);
    text = QByteArray();
    // libical's components take about eight times the text they come from.
    if (condensed.text.size() > maxParsedSize)
        return std::unexpected(tooMuchToRead());
    const ComponentHandle root(icalparser_parse_string(condensed.text.constData()));
    if (!root)
        return std::unexpected(notACalendar());
    switch (icalcomponent_isa(root.get())) {
    case ICAL_XROOT_COMPONENT:
    case ICAL_VCALENDAR_COMPONENT:
    case ICAL_VEVENT_COMPONENT:
    case ICAL_VTODO_COMPONENT:
    case ICAL_VJOURNAL_COMPONENT:
        break;
    default:
        return std::unexpected(notACalendar());
    }
    Reader reader(calendar, now);
    reader.read(root.get());
    Result result = reader.take();
    // A copy is another occurrence of the item its first event became, or skipped as that
    // event was.
    for (auto copies = condensed.copies.cbegin(); copies != condensed.copies.cend(); ++copies) {
        if (!reader.readLunarItem(copies.key()))
            result.skipped += copies.value();
    }
    return result;
}

} // namespace kelmo::CalendarImport
