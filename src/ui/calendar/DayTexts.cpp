#include "ui/calendar/DayTexts.h"

#include <QLocale>

namespace kelmo::ui {

QString monthTitle(const Day& month) {
    return QString::number(month.year) + QStringLiteral("年 ") + QString::number(month.month) +
           QStringLiteral("月");
}

QString monthDayText(const Day& day) {
    return QString::number(day.month) + QStringLiteral("月") + QString::number(day.day) +
           QStringLiteral("日");
}

QString weekday(const Day& day, const Calendar& calendar) {
    const std::optional<QDateTime> start = day.date(calendar);
    if (!start)
        return {};
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(calendar.dateOf(*start), QStringLiteral("dddd"));
}

QString dayCellAccessibleName(const Day& day, bool isToday, const QString& lunarLine) {
    QString name = monthDayText(day);
    if (isToday)
        name += QStringLiteral(" 今天");
    if (!lunarLine.isEmpty())
        name += QLatin1Char(' ') + lunarLine;
    return name;
}

QString dottedDate(const Day& day) {
    return day.key().replace(u'-', u'.');
}

} // namespace kelmo::ui
