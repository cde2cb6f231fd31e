/*
 * Reads libical recurrence rules against what an item can hold. gregorianYearly and lunarYearly
 * rate a yearly rule as exact, shifted or unfit. hasEnd and reasonFor decide between a finite
 * series and a skip reason. remainingDays expands a series with libical's iterator into its days
 * from today on, under a step budget shared by the caller. realTime and dayOf turn libical times
 * into days and refuse impossible dates.
 */
#include "storage/ical/RecurrenceRules.h"

#include "model/lunar/ChineseCalendar.h"

#include <QDate>
#include <QSet>
#include <algorithm>

namespace kelmo::ical {

namespace {

using CalendarImport::SkipReason;

// libical fills the unused slots of a BY-array with ICAL_RECURRENCE_ARRAY_MAX, so that value in
// the first slot means the part is absent.
bool unused(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Exactly one value: the first slot holds it and the second ends the list.
bool onlyValue(const short* values, int value) {
    return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A yearly rule with nothing but a month and a day of the month.
bool yearlyByMonthAndDay(const icalrecurrencetype& rule) {
    // An INTERVAL of 0 or 1 means every year. Any BY-part other than BYMONTH, BYMONTHDAY and
    // RSCALE rules the shape out.
    return rule.freq == ICAL_YEARLY_RECURRENCE && rule.interval <= 1 && unused(rule.by_second) &&
           unused(rule.by_minute) && unused(rule.by_hour) && unused(rule.by_day) &&
           unused(rule.by_year_day) && unused(rule.by_week_no) && unused(rule.by_set_pos);
}

bool isScale(const icalrecurrencetype& rule, const char* scale) {
    return rule.rscale && qstricmp(rule.rscale, scale) == 0;
}

bool gregorianScale(const icalrecurrencetype& rule) {
    // An absent or empty RSCALE is Gregorian; names are compared without regard to case.
    return !rule.rscale || !*rule.rscale || isScale(rule, "GREGORIAN");
}

} // namespace

bool realTime(icaltimetype time) {
    // QDate checks the month and day; a second of 60 is allowed for a leap second.
    if (icaltime_is_null_time(time) || !QDate::isValid(time.year, time.month, time.day))
        return false;
    return time.is_date || (time.hour >= 0 && time.hour < 24 && time.minute >= 0 &&
                            time.minute < 60 && time.second >= 0 && time.second <= 60);
}

std::optional<Day> dayOf(icaltimetype time, const Calendar& calendar) {
    if (!realTime(time))
        return std::nullopt;
    // A date or a floating time keeps its written fields. A time in a zone becomes seconds since
    // the epoch in that zone, and Day::fromInstant finds its day for `calendar`.
    if (time.is_date || !time.zone)
        return Day(time.year, time.month, time.day);
    const time_t seconds = icaltime_as_timet_with_zone(time, time.zone);
    return Day::fromInstant(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), calendar);
}

YearlyFit gregorianYearly(const icalrecurrencetype& rule, icaltimetype start) {
    if (!yearlyByMonthAndDay(rule) || !gregorianScale(rule))
        return YearlyFit::none;
    // BYMONTH may be absent or hold exactly the start's month.
    if (!unused(rule.by_month) && !onlyValue(rule.by_month, start.month))
        return YearlyFit::none;
    const bool leapDay = start.month == 2 && start.day == 29;
    // BYMONTHDAY=-1 on 29 February means February's last day, which is the 28th in common years,
    // as an anniversary here falls. This is checked first because the next test would refuse -1 as
    // unequal to 29.
    if (leapDay && onlyValue(rule.by_month_day, -1))
        return YearlyFit::exact;
    if (!unused(rule.by_month_day) && !onlyValue(rule.by_month_day, start.day))
        return YearlyFit::none;
    // Only SKIP=BACKWARD (RFC 7529) keeps the day before, as an anniversary here does; a plain
    // rule leaves common years out.
    if (leapDay && !(rule.rscale && rule.skip == ICAL_SKIP_BACKWARD))
        return YearlyFit::leapDayMoved;
    return YearlyFit::exact;
}

YearlyFit lunarYearly(const icalrecurrencetype& rule, const Day& start) {
    if (!yearlyByMonthAndDay(rule) || !isScale(rule, "CHINESE"))
        return YearlyFit::none;
    // A start the Chinese calendar cannot place matches no lunar rule.
    const std::optional<LunarDate> lunar = ChineseCalendar::fromGregorian(start);
    if (!lunar)
        return YearlyFit::none;
    // BYMONTH may be absent or hold one value whose month and leap flag, as libical decodes them,
    // equal the start's lunar month.
    if (!unused(rule.by_month) &&
        !(rule.by_month[1] == ICAL_RECURRENCE_ARRAY_MAX &&
          bool(icalrecurrencetype_month_is_leap(rule.by_month[0])) == lunar->leap &&
          icalrecurrencetype_month_month(rule.by_month[0]) == lunar->month)) {
        return YearlyFit::none;
    }
    if (!unused(rule.by_month_day) && !onlyValue(rule.by_month_day, lunar->day))
        return YearlyFit::none;
    // Here a leap month's item comes back in the ordinary month and day 30 on the 29th in the
    // years without them, which is SKIP=BACKWARD.
    if ((lunar->leap || lunar->day == 30) && rule.skip != ICAL_SKIP_BACKWARD)
        return YearlyFit::lunarDayMoved;
    return YearlyFit::exact;
}

bool hasEnd(const icalrecurrencetype& rule) {
    // A COUNT above zero or a non-null UNTIL.
    return rule.count > 0 || !icaltime_is_null_time(rule.until);
}

SkipReason reasonFor(const icalrecurrencetype& rule) {
    // Only an every-period Gregorian rule gets the daily, weekly or monthly reason.
    // FREQ=WEEKLY;INTERVAL=2, any other scale, or a yearly or finer frequency gives otherRule.
    if (rule.interval <= 1 && gregorianScale(rule)) {
        switch (rule.freq) {
        case ICAL_DAILY_RECURRENCE:
            return SkipReason::dailyRule;
        case ICAL_WEEKLY_RECURRENCE:
            return SkipReason::weeklyRule;
        case ICAL_MONTHLY_RECURRENCE:
            return SkipReason::monthlyRule;
        default:
            break;
        }
    }
    return SkipReason::otherRule;
}

std::expected<QList<Day>, SkipReason> remainingDays(const SeriesInput& series, const Day& today,
                                                    const Calendar& calendar, qint64& budget) {
    QSet<Day> excluded;
    // An all-day series' exceptions count by their written date even when written with a time.
    // Other exceptions go through dayOf, and an unreadable one is ignored.
    for (const icaltimetype& exception : series.exceptions) {
        if (const std::optional<Day> day =
                series.allDay
                    ? std::optional<Day>(Day(exception.year, exception.month, exception.day))
                    : dayOf(exception, calendar))
            excluded.insert(*day);
    }
    QSet<Day> days;
    bool tooMany = false;
    const auto add = [&](icaltimetype time) {
        if (!realTime(time))
            return;
        // An occurrence without its own zone takes the start's, so it is converted as the start is
        // rather than read as floating.
        if (!time.zone)
            time.zone = series.start.zone;
        const std::optional<Day> day =
            series.allDay || time.is_date ? std::optional<Day>(Day(time.year, time.month, time.day))
                                          : dayOf(time, calendar);
        // Days before today and excluded days are dropped, and the set merges occurrences on one
        // day. The check after each new day marks the 101st distinct day as too many.
        if (day && *day >= today && !excluded.contains(*day)) {
            days.insert(*day);
            tooMany = days.size() > maxSeriesTasks;
        }
    };
    // The start and the RDATE days count as well; the set absorbs the start if the iterator
    // returns it again.
    add(series.start);
    for (const icaltimetype& extra : series.extraDates)
        add(extra);
    if (series.rule) {
        icalrecur_iterator* iterator = icalrecur_iterator_new(*series.rule, series.start);
        // A rule libical cannot iterate is left out as another rule.
        if (!iterator)
            return std::unexpected(SkipReason::otherRule);
        bool done = false;
        // Each step spends the shared budget, occurrences before today included. A budget already
        // at zero reads no occurrence, and the series counts as too many.
        while (!tooMany && budget > 0) {
            --budget;
            const icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next)) {
                done = true;
                break;
            }
            add(next);
        }
        icalrecur_iterator_free(iterator);
        // Stopping before the iterator ran dry, at the limit or at the end of the budget, means
        // too many: COUNT=500 starting today stops after 101 days.
        if (!done)
            tooMany = true;
    }
    if (tooMany)
        return std::unexpected(SkipReason::tooManyOccurrences);
    // Every day lay before today or was excluded.
    if (days.isEmpty())
        return std::unexpected(SkipReason::seriesEnded);
    // A QSet has no order, so the days are sorted.
    QList<Day> ordered(days.begin(), days.end());
    std::ranges::sort(ordered);
    return ordered;
}

} // namespace kelmo::ical
