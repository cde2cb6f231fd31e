#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "ui/ShownInputs.h"

#include <QList>
#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class InkLabel;
class PlainButton;
class UpcomingEntry;

// "最近的日子": the three open birthdays and anniversaries that come next, each with its
// countdown, or a hint when there are none. "全部" shows the anniversaries section.
class NextDaysPanel : public QWidget {
    Q_OBJECT
public:
    explicit NextDaysPanel(AppState& state, QWidget* parent = nullptr);

    void refresh();

    // The entries shown, in order.
    QList<UpcomingEntry*> entries() const;
    InkLabel* hint() const { return m_hint; }
    PlainButton* allButton() const { return m_all; }

private:
    AppState& m_state;
    PlainButton* m_all;
    QList<UpcomingEntry*> m_entries;
    QWidget* m_hintBox;
    InkLabel* m_hint;
    // The entries depend on nothing else: no other change of the state moves them.
    ShownInputs<quint64, Day, Calendar, bool> m_shown;
};

} // namespace kelmo::ui
