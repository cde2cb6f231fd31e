#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "state/AppSection.h"
#include "ui/ShownInputs.h"

#include <QWidget>
#include <array>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class TintLabel;
class SearchField;
class SymbolButton;

// The main column's header: section title and count, the search field and the new-item button.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(AppState& state, QWidget* parent = nullptr);

    void refresh();

    TintLabel* title() const { return m_title; }
    TintLabel* subtitle() const { return m_subtitle; }
    SearchField* searchField() const { return m_search; }
    SymbolButton* newButton() const { return m_new; }

private:
    void createItem();
    // The subtitle line for the state's current section, counted over the whole document.
    QString subtitleText();

    AppState& m_state;
    TintLabel* m_title = nullptr;
    TintLabel* m_subtitle = nullptr;
    SearchField* m_search = nullptr;
    SymbolButton* m_new = nullptr;
    // Each section's count runs over every item: it is taken again only when the items, the
    // day or the calendar may have changed since, not on every switch between sections.
    struct Count {
        ShownInputs<quint64, Day, Calendar> takenFor;
        qsizetype n = 0;
    };
    std::array<Count, allSections.size()> m_counts;
};

} // namespace kelmo::ui
