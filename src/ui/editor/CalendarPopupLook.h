#pragma once

#include <QObject>

class QCalendarWidget;

namespace kelmo::ui {

// Makes the date field's calendar read the Chinese way: the header "1996年12月" (year before
// month, each with its unit) and the month menu "1月" to "12月" instead of the toolkit's
// "十二月 1996", and every day in the palette's text colour rather than red weekends. It lives
// as a child of the calendar and keeps the header's texts up to date as pages turn.
class CalendarPopupLook : public QObject {
    Q_OBJECT
public:
    static void apply(QCalendarWidget* calendar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CalendarPopupLook(QCalendarWidget* calendar);
    void relabel();

    QCalendarWidget* m_calendar;
};

} // namespace kelmo::ui
