#include "ui/editor/CalendarPopupLook.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QMenu>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>

namespace kelmo::ui {

namespace {
// The toolkit names the parts of the calendar's navigation bar.
QToolButton* part(QCalendarWidget* calendar, const char* name) {
    return calendar->findChild<QToolButton*>(QLatin1String(name));
}

// Puts the year button (and the room its editor takes while the year is typed) before the
// month button.
void putYearFirst(QWidget* bar, QToolButton* year, QToolButton* month) {
    auto* row = qobject_cast<QBoxLayout*>(bar->layout());
    if (!row)
        return;
    const int yearAt = row->indexOf(year);
    const int monthAt = row->indexOf(month);
    if (yearAt < 0 || monthAt < 0 || yearAt < monthAt)
        return;
    // The item right before the year button holds its place while the year editor is up.
    QLayoutItem* room = yearAt > 0 ? row->itemAt(yearAt - 1) : nullptr;
    const bool hasRoom = room && room->spacerItem();
    row->removeWidget(year);
    if (hasRoom)
        row->removeItem(room);
    row->insertWidget(monthAt, year);
    if (hasRoom)
        row->insertItem(monthAt + 1, room);
}
} // namespace

void CalendarPopupLook::apply(QCalendarWidget* calendar) {
    new CalendarPopupLook(calendar);
}

CalendarPopupLook::CalendarPopupLook(QCalendarWidget* calendar)
    : QObject(calendar), m_calendar(calendar) {
    // An empty format leaves the palette's text colour, so days follow light and dark.
    calendar->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    calendar->setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());

    QToolButton* year = part(calendar, "qt_calendar_yearbutton");
    QToolButton* month = part(calendar, "qt_calendar_monthbutton");
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    if (bar && year && month)
        putYearFirst(bar, year, month);
    relabel();
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &CalendarPopupLook::relabel);
    // Typing a year sets the year button's text anew, also when the page stays.
    if (auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        connect(yearEdit, &QSpinBox::editingFinished, this, &CalendarPopupLook::relabel);
    calendar->installEventFilter(this);
}

bool CalendarPopupLook::eventFilter(QObject* watched, QEvent* event) {
    // A change of locale renames the header and the menu after this filter has run.
    if (watched == m_calendar && event->type() == QEvent::LocaleChange)
        QMetaObject::invokeMethod(this, &CalendarPopupLook::relabel, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void CalendarPopupLook::relabel() {
    // Each button just wide enough for its text, so the two read as one "1996年12月".
    const auto label = [](QToolButton* button, const QString& text) {
        button->setText(text);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 8);
    };
    if (QToolButton* year = part(m_calendar, "qt_calendar_yearbutton"))
        label(year, QStringLiteral("%1年").arg(m_calendar->yearShown()));
    QToolButton* month = part(m_calendar, "qt_calendar_monthbutton");
    if (!month)
        return;
    label(month, QStringLiteral("%1月").arg(m_calendar->monthShown()));
    if (QMenu* months = month->menu()) {
        for (QAction* action : months->actions())
            action->setText(QStringLiteral("%1月").arg(action->data().toInt()));
    }
}

} // namespace kelmo::ui
