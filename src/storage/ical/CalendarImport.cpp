#include "storage/ical/CalendarImport.h"

#include "model/DayLogic.h"
#include "storage/ical/CalendarText.h"
#include "storage/ical/IcalHandle.h"
#include "storage/ical/IcalVocabulary.h"
#include "storage/ical/RecurrenceRules.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <vector>

namespace kelmo::CalendarImport {

namespace {

using namespace ical;

// Identifiers of other calendars are rarely UUIDs. Each one is mapped to the same UUID every
// time, so that importing the same file again finds the items it brought in before.
const QUuid foreignIdentifiers = QUuid::fromString(u"6f9d3c2e-8a41-4b7e-9c55-1d2e3f4a5b6c");

QUuid idFor(const QByteArray& text) {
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

// An instant in the years the export can write again (1 to 3000), or nothing.
std::optional<Timestamp> timestampOf(icaltimetype time) {
    if (!realTime(time) || time.year < 1 || time.year > 3000)
        return std::nullopt;
    const time_t seconds =
        icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone());
    return double(seconds) - double(referenceDateUnixSeconds);
}

// The value of an X- property, or nothing.
std::optional<QString> xProperty(icalcomponent* component, const char* name) {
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

// Whether a property of another program's own marks a birthday: a name such as
// X-…-BIRTHDAY, or a value that is the word itself (an event type of a web calendar's
// birthday export).
bool xPropertySaysBirthday(icalcomponent* component) {
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY);
         property; property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const QByteArray name(icalproperty_get_x_name(property));
        if (name.toUpper().contains("BIRTHDAY"))
            return true;
        const QString value = QString::fromUtf8(icalproperty_get_x(property)).trimmed();
        if (kindOfCategory(value) == ItemKind::birthday)
            return true;
    }
    return false;
}

ItemKind yearlyKind(icalcomponent* component, const QString& title) {
    for (const QString& category : categoriesOf(component)) {
        const std::optional<ItemKind> kind = kindOfCategory(category);
        if (kind && *kind != ItemKind::task)
            return *kind;
    }
    return namesBirthday(title) || xPropertySaysBirthday(component) ? ItemKind::birthday
                                                                    : ItemKind::anniversary;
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

// Whether the file had the property but libical could not read its value: it keeps the reason
// in an X-LIC-ERROR property instead, naming the property.
bool unreadable(icalcomponent* component, const char* name) {
    const QByteArray said = QByteArray(" ") + name + " property";
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         error; error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        if (QByteArrayView(icalproperty_get_xlicerror(error)).contains(said))
            return true;
    }
    return false;
}

QList<icaltimetype> datesOf(icalcomponent* component, icalproperty_kind kind) {
    QList<icaltimetype> dates;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind)) {
        if (kind == ICAL_EXDATE_PROPERTY) {
            dates.append(icalproperty_get_exdate(property));
        } else {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
            dates.append(icaltime_is_null_time(value.time) ? value.period.start : value.time);
        }
    }
    return dates;
}

bool midnight(icaltimetype time) {
    return !time.is_date && time.hour == 0 && time.minute == 0 && time.second == 0;
}

qint64 daysBetween(icaltimetype from, icaltimetype to) {
    return QDate(from.year, from.month, from.day).daysTo(QDate(to.year, to.month, to.day));
}

// When an event takes place: its start, whether it is all-day however that is written, and
// over how many days it spans.
struct EventTime {
    icaltimetype start;
    bool allDay = false;
    qint64 days = 1;
};

EventTime eventTime(icalcomponent* component) {
    EventTime when;
    when.start = icalcomponent_get_dtstart(component);
    icaltimetype end = icaltime_null_time();
    if (has(component, ICAL_DTEND_PROPERTY) || has(component, ICAL_DURATION_PROPERTY))
        end = icalcomponent_get_dtend(component);
    const bool endReal = realTime(end) && realTime(when.start);
    if (when.start.is_date) {
        when.allDay = true;
    } else if (realTime(when.start)) {
        // Some programs write an all-day event from midnight to midnight, and say so in a
        // property of their own.
        const std::optional<QString> flag = xProperty(component, "X-MICROSOFT-CDO-ALLDAYEVENT");
        const bool flagged = flag && flag->compare(u"TRUE", Qt::CaseInsensitive) == 0;
        const bool midnights =
            endReal && midnight(when.start) && midnight(end) && daysBetween(when.start, end) >= 1;
        if (flagged || midnights) {
            when.allDay = true;
            when.start.is_date = 1;
            when.start.hour = when.start.minute = when.start.second = 0;
        }
    }
    if (when.allDay && endReal)
        when.days = std::max<qint64>(1, daysBetween(when.start, end));
    return when;
}

// A component waiting to be read, in file order.
struct Pending {
    icalcomponent* component;
    QByteArray uid;
};

class Reader {
public:
    Reader(const Calendar& calendar, Timestamp now)
        : m_calendar(calendar), m_now(now),
          m_today(Day::fromInstant(dateTimeFromTimestamp(now), calendar)) {}

    // Every event, to-do and journal entry under `root`, found without recursion: a file
    // decides how deep its components nest.
    void read(icalcomponent* root) {
        std::vector<icalcomponent*> containers{root};
        std::vector<Pending> changedInstances;
        const auto visit = [&](icalcomponent* component) {
            switch (icalcomponent_isa(component)) {
            case ICAL_VEVENT_COMPONENT:
            case ICAL_VTODO_COMPONENT: {
                Pending pending{component, QByteArray(icalcomponent_get_uid(component))};
                if (has(component, ICAL_RECURRENCEID_PROPERTY))
                    changedInstances.push_back(pending);
                else
                    readMaster(pending);
                return;
            }
            case ICAL_VJOURNAL_COMPONENT:
                m_result.findings.skip(SkipReason::journal);
                return;
            case ICAL_XROOT_COMPONENT:
            case ICAL_VCALENDAR_COMPONENT:
                containers.push_back(component);
                return;
            default:
                // Time zones, free/busy and the like describe no item.
                return;
            }
        };
        // Breadth by breadth keeps the order of a file of one calendar.
        for (std::size_t next = 0; next < containers.size(); ++next) {
            icalcomponent* container = containers[next];
            if (next == 0 && icalcomponent_isa(container) != ICAL_XROOT_COMPONENT &&
                icalcomponent_isa(container) != ICAL_VCALENDAR_COMPONENT) {
                visit(container);
                continue;
            }
            for (icalcomponent* child =
                     icalcomponent_get_first_component(container, ICAL_ANY_COMPONENT);
                 child; child = icalcomponent_get_next_component(container, ICAL_ANY_COMPONENT))
                visit(child);
        }
        for (const Pending& pending : changedInstances)
            readChangedInstance(pending);
    }

    Result take() { return std::move(m_result); }

private:
    Findings& findings() { return m_result.findings; }

    void readMaster(const Pending& pending) {
        if (const std::optional<SkipReason> reason = readItem(pending))
            findings().skip(*reason);
    }

    // A changed occurrence of a yearly item read before that only says its day again (as a web
    // calendar's birthdays come, one per year) adds nothing; any other is left out.
    void readChangedInstance(const Pending& pending) {
        const auto yearly = m_yearlyDays.constFind(pending.uid);
        if (yearly != m_yearlyDays.constEnd() &&
            icalcomponent_get_status(pending.component) != ICAL_STATUS_CANCELLED) {
            const icaltimetype start = eventTime(pending.component).start;
            if (realTime(start) && start.month == yearly->month && start.day == yearly->day)
                return;
        }
        findings().skip(SkipReason::changedInstance);
    }

    // Reads one component that is no changed instance; the reason it gives no item otherwise.
    std::optional<SkipReason> readItem(const Pending& pending) {
        icalcomponent* component = pending.component;
        if (icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED)
            return SkipReason::cancelled;

        // The events of a lunar item of an earlier export of ours, one per year, carry its id;
        // the first of them stands for it.
        const std::optional<QString> ownItem = xProperty(component, itemProperty);
        if (ownItem && m_ownItems.contains(*ownItem))
            return std::nullopt;

        Entry entry;
        DayItem& item = entry.item;
        // The whole title tells the kind; the item keeps what fits.
        item.title = titleText(icalcomponent_get_summary(component));
        if (item.title.isEmpty())
            return SkipReason::noTitle;
        item.note = plainText(QString::fromUtf8(icalcomponent_get_description(component)));
        if (icalproperty* priority =
                icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY)) {
            const int value = icalproperty_get_priority(priority);
            item.important = value >= 1 && value <= 4;
        }
        item.createdAt = m_now;
        if (icalproperty* created =
                icalcomponent_get_first_property(component, ICAL_CREATED_PROPERTY)) {
            item.createdAt = timestampOf(icalproperty_get_created(created)).value_or(m_now);
        }
        item.updatedAt = m_now;
        item.id = ownItem ? idFor(ownItem->toUtf8()) : idFor(pending.uid);

        const bool event = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
        std::expected<Shape, SkipReason> shape =
            event ? eventShape(component, item) : todoShape(component, item);
        if (!shape)
            return shape.error();
        if (exceeds(item.title, DayLogic::maxTitleCharacters)) {
            item.title =
                DayLogic::trimmed(firstCharacters(item.title, DayLogic::maxTitleCharacters));
            entry.titleShortened = true;
        }
        if (exceeds(item.note, DayLogic::maxNoteCharacters)) {
            item.note = firstCharacters(item.note, DayLogic::maxNoteCharacters);
            entry.noteShortened = true;
        }
        item.remind =
            (item.day || !shape->seriesDays.isEmpty()) &&
            icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT) != nullptr;
        if (item.remind && item.kind != ItemKind::task)
            item.remindAhead = remindAheadOf(component);

        if (!shape->seriesDays.isEmpty())
            return addSeries(entry, pending.uid, shape->seriesDays);
        if (!DayLogic::validate(item, m_calendar) || (item.day && !item.day->gregorianDate()))
            return SkipReason::invalid;
        if (ownItem)
            m_ownItems.insert(*ownItem);
        if (item.kind != ItemKind::task && item.day)
            m_yearlyDays.insert(pending.uid, *item.day);
        shape->count(findings());
        m_result.entries.append(std::move(entry));
        return std::nullopt;
    }

    // What a component becomes beside its item's fields: the days of a series, and the changes
    // to be counted once it is stored.
    struct Shape {
        QList<Day> seriesDays;
        bool timed = false;
        qint64 days = 1;
        YearlyFit fit = YearlyFit::exact;
        bool exceptionsDropped = false;

        void count(Findings& findings) const {
            findings.timed += timed ? 1 : 0;
            if (days > 1)
                ++findings.spans[days];
            findings.leapDayMoved += fit == YearlyFit::leapDayMoved ? 1 : 0;
            findings.lunarDayMoved += fit == YearlyFit::lunarDayMoved ? 1 : 0;
            findings.exceptionsDropped += exceptionsDropped ? 1 : 0;
        }
    };

    // Each remaining occurrence of a series with an end becomes a task of its own, with an id
    // of its own that is the same at every import of the file.
    std::optional<SkipReason> addSeries(const Entry& model, const QByteArray& uid,
                                        const QList<Day>& days) {
        QList<Entry> entries;
        for (const Day& day : days) {
            Entry entry = model;
            entry.item.kind = ItemKind::task;
            entry.item.calendar = CalendarSystem::gregorian;
            entry.item.remindAhead = 0;
            entry.item.day = day;
            entry.item.id = idFor(uid + '/' + day.key().toLatin1());
            if (!DayLogic::validate(entry.item, m_calendar) || !day.gregorianDate())
                return SkipReason::invalid;
            entries.append(std::move(entry));
        }
        ++findings().finiteSeries;
        findings().seriesTasks += entries.size();
        m_result.entries.append(std::move(entries));
        return std::nullopt;
    }

    std::expected<Shape, SkipReason> eventShape(icalcomponent* component, DayItem& item) {
        Shape shape;
        // A lunar item written by this application: its calendar and stored day, whichever
        // occurrence or form this event shows.
        if (const std::optional<QString> calendar = xProperty(component, calendarProperty)) {
            const std::optional<CalendarSystem> system = calendarSystemFromRawValue(*calendar);
            const std::optional<QString> stored = xProperty(component, storedDayProperty);
            const icaltimetype start = icalcomponent_get_dtstart(component);
            // An earlier export wrote each year's occurrence with the stored day beside it;
            // now the event starts on the stored day.
            const bool occurrence = xProperty(component, itemProperty).has_value();
            item.day = stored ? compactDay(*stored)
                       : !occurrence && start.is_date && realTime(start)
                           ? std::optional<Day>(Day(start.year, start.month, start.day))
                           : std::nullopt;
            if (!system || !item.day)
                return std::unexpected(SkipReason::noDate);
            item.calendar = *system;
            item.kind = yearlyKind(component, item.title);
            return shape;
        }

        const EventTime when = eventTime(component);
        if (!realTime(when.start))
            return std::unexpected(SkipReason::noDate);
        shape.timed = !when.allDay;
        shape.days = when.days;
        // The day as written; a single event at a time of day falls on the day it is here.
        const Day written(when.start.year, when.start.month, when.start.day);

        const QList<icaltimetype> extraDates = datesOf(component, ICAL_RDATE_PROPERTY);
        const QList<icaltimetype> exceptions = datesOf(component, ICAL_EXDATE_PROPERTY);
        const auto onWrittenDay = [&](const icaltimetype& date) {
            return date.month == when.start.month && date.day == when.start.day;
        };
        const bool yearlyExtras = std::ranges::all_of(extraDates, onWrittenDay);
        const int rules = icalcomponent_count_properties(component, ICAL_RRULE_PROPERTY);
        if (rules > 1)
            return std::unexpected(SkipReason::otherRule);
        const ItemKind yearly = yearlyKind(component, item.title);

        if (rules == 1) {
            const icalrecurrencetype rule = icalproperty_get_rrule(
                icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY));
            if (!hasEnd(rule)) {
                YearlyFit fit = gregorianYearly(rule, when.start);
                if (fit == YearlyFit::none) {
                    fit = lunarYearly(rule, written);
                    if (fit != YearlyFit::none)
                        item.calendar = CalendarSystem::chinese;
                }
                if (fit == YearlyFit::none)
                    return std::unexpected(reasonFor(rule));
                if (!yearlyExtras)
                    return std::unexpected(SkipReason::extraDates);
                shape.fit = fit;
                shape.exceptionsDropped = !exceptions.isEmpty();
                item.kind = yearly;
                item.day = written;
                return shape;
            }
            return seriesShape(shape, {when.start, &rule, extraDates, exceptions, when.allDay});
        }
        if (!extraDates.isEmpty()) {
            // A birthday listed year by year, as a web calendar's export has it.
            if (yearly == ItemKind::birthday && yearlyExtras && exceptions.isEmpty()) {
                item.kind = yearly;
                item.day = written;
                return shape;
            }
            return seriesShape(shape, {when.start, nullptr, extraDates, exceptions, when.allDay});
        }
        item.kind = ItemKind::task;
        item.day = when.allDay ? std::optional<Day>(written) : dayOf(when.start, m_calendar);
        if (!item.day)
            return std::unexpected(SkipReason::noDate);
        return shape;
    }

    std::expected<Shape, SkipReason> seriesShape(Shape shape, const SeriesInput& series) {
        auto days = remainingDays(series, m_today, m_calendar, m_ruleBudget);
        if (!days)
            return std::unexpected(days.error());
        shape.seriesDays = std::move(*days);
        return shape;
    }

    std::expected<Shape, SkipReason> todoShape(icalcomponent* component, DayItem& item) {
        Shape shape;
        item.kind = ItemKind::task;
        // The due day, else the start's; a day written that is none is no task without a day.
        icalproperty_kind dayKind = ICAL_DUE_PROPERTY;
        if (unreadable(component, "DUE"))
            return std::unexpected(SkipReason::dueNotDate);
        if (!has(component, dayKind))
            dayKind = ICAL_DTSTART_PROPERTY;
        if (dayKind == ICAL_DTSTART_PROPERTY && unreadable(component, "DTSTART"))
            return std::unexpected(SkipReason::dueNotDate);
        if (has(component, dayKind)) {
            const icaltimetype due = dayKind == ICAL_DUE_PROPERTY
                                         ? icalcomponent_get_due(component)
                                         : icalcomponent_get_dtstart(component);
            if (!realTime(due))
                return std::unexpected(SkipReason::dueNotDate);
            item.day = dayOf(due, m_calendar);
            shape.timed = !due.is_date;
            if (icalproperty* rule =
                    icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
                if (!hasEnd(recurrence))
                    return std::unexpected(reasonFor(recurrence));
                std::expected<Shape, SkipReason> series = seriesShape(
                    shape, {due, &recurrence, datesOf(component, ICAL_RDATE_PROPERTY),
                            datesOf(component, ICAL_EXDATE_PROPERTY), due.is_date != 0});
                if (!series)
                    return series;
                shape = std::move(*series);
            }
        }

        icalproperty* completed =
            icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY);
        icalproperty* percent =
            icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY);
        const bool done = completed ||
                          icalcomponent_get_status(component) == ICAL_STATUS_COMPLETED ||
                          (percent && icalproperty_get_percentcomplete(percent) >= 100);
        if (!done)
            return shape;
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
        return shape;
    }

    const Calendar& m_calendar;
    Timestamp m_now;
    Day m_today;
    Result m_result;
    // The lunar items of an earlier export of ours already read.
    QSet<QString> m_ownItems;
    // The day of each birthday or anniversary read, by the UID of its event.
    QHash<QByteArray, Day> m_yearlyDays;
    // Steps of series rules left for the whole file.
    qint64 m_ruleBudget = 200000;
};

} // namespace

QString notACalendar() {
    return QStringLiteral("这不是可以识别的日历文件（iCalendar .ics）。");
}

QString tooMuchToRead() {
    return QStringLiteral("日历文件超过 %1 MB，无法导入。").arg(maxParsedSize >> 20);
}

std::expected<Result, QString> decode(const QByteArray& bytes, const Calendar& calendar,
                                      Timestamp now) {
    if (bytes.size() > maxParsedSize + 3)
        return std::unexpected(tooMuchToRead());
    std::expected<CalendarText::Prepared, QString> prepared = CalendarText::prepare(bytes);
    if (!prepared)
        return std::unexpected(prepared.error());
    // libical's components take about eight times the text they come from.
    if (prepared->text.size() > maxParsedSize)
        return std::unexpected(tooMuchToRead());
    const ComponentHandle root(icalparser_parse_string(prepared->text.constData()));
    prepared->text = QByteArray();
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
    result.findings.encoding = prepared->encoding;
    return result;
}

} // namespace kelmo::CalendarImport
