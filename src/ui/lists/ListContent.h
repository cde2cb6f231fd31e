#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "state/AppSection.h"
#include "ui/ShownInputs.h"

#include <QString>
#include <QWidget>

class QStackedLayout;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class EmptyState;
class ItemListView;
class StateObserver;

// The tasks, anniversaries and completed sections: a lazily built list of item rows, or the
// section's empty state.
class ListContent : public QWidget {
    Q_OBJECT
public:
    explicit ListContent(AppState& state, QWidget* parent = nullptr);

    ItemListView* list() const { return m_list; }
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;

    // Re-reads the state now (the view also does this by itself after each change).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stateChanged();

    AppState& m_state;
    StateObserver* m_observer;
    QStackedLayout* m_stack;
    ItemListView* m_list;
    QWidget* m_emptyPage;
    EmptyState* m_empty;
    bool m_stale = true;
    AppSection m_shownSection = AppSection::calendar;
    QString m_shownQuery;
    // section, query, document revision, today, calendar: all the list is made from
    ShownInputs<AppSection, QString, quint64, Day, Calendar, bool> m_shown;
};

} // namespace kelmo::ui
