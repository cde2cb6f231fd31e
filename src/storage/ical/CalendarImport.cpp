#include "storage/ical/CalendarImport.h"

#include "model/DayLogic.h"
#include "storage/ical/IcalHandle.h"
#include "storage/ical/IcalVocabulary.h"

#include <QTextBoundaryFinder>
#include <QUuid>

namespace kelmo::CalendarImport {

namespace {

using namespace ical;

// Identifiers of other calendars are rarely UUIDs. Each one is mapped to the same UUID every
// time, so that importing the same file again finds the items it brought in before.
const QUuid kForeignIdentifiers = QUuid::fromString(u"6f9d3c2e-8a41-4b7e-9c55-1d2e3f4a5b6c");

QUuid idFor(const char* uid) {
    const QByteArray text(uid ? uid : "");
    if (text.trimmed().isEmpty())
        return QUuid::createUuid();
    if (text.size() == 36 || text.size() == 38) {
        const QUuid parsed = QUuid::fromString(QString::fromLatin1(text));
        if (!parsed.isNull())
            return parsed;
    }
    return QUuid::createUuidV5(kForeignIdentifiers, text);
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
    QString title = QString::fromUtf8(summary ? summary : "");
    title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : title) {
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return DayLogic::trimmed(title);
}

std::optional<Timestamp> timestampOf(icaltimetype time) {
    if (icaltime_is_null_time(time))
        return std::nullopt;
    const time_t seconds =
        icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone());
    return double(seconds) - double(kReferenceDateUnixSeconds);
}

// A date stays the day written; a time of day in a known zone, or in UTC, is the day it falls
// on here. A time without a zone (a "floating" time) is the same wall-clock time everywhere.
std::optional<Day> dayOf(icaltimetype time, const Calendar& calendar) {
    if (icaltime_is_null_time(time))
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

// Every year on the start's month and day, which is all an anniversary can be. The last day of
// February for a start on 29 February is the same thing as this application sees it.
bool plainYearly(const icalrecurrencetype& rule, icaltimetype start) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1)
        return false;
    if (rule.rscale && *rule.rscale && qstricmp(rule.rscale, "GREGORIAN") != 0)
        return false;
    if (!unused(rule.by_second) || !unused(rule.by_minute) || !unused(rule.by_hour) ||
        !unused(rule.by_day) || !unused(rule.by_year_day) || !unused(rule.by_week_no) ||
        !unused(rule.by_set_pos)) {
        return false;
    }
    if (!unused(rule.by_month) && !onlyValue(rule.by_month, start.month))
        return false;
    if (unused(rule.by_month_day) || onlyValue(rule.by_month_day, start.day))
        return true;
    return start.month == 2 && start.day == 29 && onlyValue(rule.by_month_day, -1);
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
            if (!readItem(component))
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

    Result take() { return std::move(m_result); }

private:
    bool readItem(icalcomponent* component) {
        // A changed instance of a series belongs to a series this application cannot hold.
        if (has(component, ICAL_RECURRENCEID_PROPERTY))
            return false;
        const icalproperty_status status = icalcomponent_get_status(component);
        if (status == ICAL_STATUS_CANCELLED)
            return false;

        Entry entry;
        DayItem& item = entry.item;
        // The whole title tells the kind; the item keeps what fits.
        item.title = titleText(icalcomponent_get_summary(component));
        if (item.title.isEmpty())
            return false;
        const bool event = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
        if (event) {
            if (!readEventDay(component, item))
                return false;
        } else {
            readTodo(component, item);
        }
        if (exceeds(item.title, DayLogic::kMaxTitleCharacters)) {
            item.title =
                DayLogic::trimmed(firstCharacters(item.title, DayLogic::kMaxTitleCharacters));
            entry.titleShortened = true;
        }
        if (item.day && !item.day->gregorianDate())
            return false;

        item.id = idFor(icalcomponent_get_uid(component));
        QString note = QString::fromUtf8(icalcomponent_get_description(component));
        if (exceeds(note, DayLogic::kMaxNoteCharacters)) {
            note = firstCharacters(note, DayLogic::kMaxNoteCharacters);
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
        item.createdAt = m_now;
        if (icalproperty* created =
                icalcomponent_get_first_property(component, ICAL_CREATED_PROPERTY)) {
            item.createdAt = timestampOf(icalproperty_get_created(created)).value_or(m_now);
        }
        item.updatedAt = m_now;

        if (!DayLogic::validate(item, m_calendar))
            return false;
        m_result.entries.append(std::move(entry));
        return true;
    }

    bool readEventDay(icalcomponent* component, DayItem& item) {
        const icaltimetype start = icalcomponent_get_dtstart(component);
        if (icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)) {
            if (!start.is_date || !plainYearly(icalproperty_get_rrule(rule), start))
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
};

} // namespace

QString notACalendar() {
    return QStringLiteral("这不是可以识别的日历文件（iCalendar .ics）。");
}

std::expected<Result, QString> decode(const QByteArray& bytes, const Calendar& calendar,
                                      Timestamp now) {
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // libical reads up to the first NUL; a text file has none.
    if (text.contains('\0'))
        return std::unexpected(notACalendar());

    const ComponentHandle root(icalparser_parse_string(text.constData()));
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
    return reader.take();
}

} // namespace kelmo::CalendarImport
