/*
 * Builds the Chinese date texts that the calendar views show and speak: month titles, month-day
 * headings, weekday names, a grid cell's accessible name, the agenda's holiday line and dotted
 * dates. Each function reads only its arguments and joins numbers with fixed characters.
 */
#include "ui/calendar/DayTexts.h"

#include <QLocale>

namespace kelmo::ui {

QString monthTitle(const Day& month) {
    // Numbers are not padded, so month 3 gives "3月", not "03月".
    return QString::number(month.year) + QStringLiteral("年 ") + QString::number(month.month) +
           QStringLiteral("月");
}

QString monthDayText(const Day& day) {
    return QString::number(day.month) + QStringLiteral("月") + QString::number(day.day) +
           QStringLiteral("日");
}

QString weekday(const Day& day, const Calendar& calendar) {
    // A day that is not a real date returns empty text before any formatting.
    const std::optional<QDateTime> start = day.date(calendar);
    if (!start)
        return {};
    // Built once and reused for every call.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(calendar.dateOf(*start), QStringLiteral("dddd"));
}

QString dayCellAccessibleName(const Day& day, bool isToday, const LunarTexts::CalendarLine& lunar,
                              const QString& holidayMark) {
    QString name = monthDayText(day);
    if (isToday)
        name += QStringLiteral(" 今天");
    // The labels take precedence over the plain lunar text; when both are empty, nothing is added.
    if (!lunar.labels.isEmpty())
        name += QLatin1Char(' ') + lunar.labels.join(QLatin1Char(' '));
    else if (!lunar.text.isEmpty())
        name += QLatin1Char(' ') + lunar.text;
    if (!holidayMark.isEmpty())
        name += QLatin1Char(' ') + holidayMark;
    return name;
}

QString holidayLine(const std::optional<HolidayDay>& holiday) {
    if (!holiday)
        return {};
    switch (holiday->status) {
    case HolidayStatus::dayOff:
        return holiday->name + QStringLiteral("假期 · 休");
    case HolidayStatus::workday:
        return QStringLiteral("调休上班");
    // An ordinary day gives empty text, the same as no holiday.
    case HolidayStatus::ordinary:
        break;
    }
    return {};
}

QString dottedDate(const Day& day) {
    // Every dash in the key becomes a dot.
    return day.key().replace(u'-', u'.');
}

} // namespace kelmo::ui
