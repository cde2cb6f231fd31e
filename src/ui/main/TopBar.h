#pragma once

#include <QWidget>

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

    // The subtitle line for the state's current section, counted over the whole document.
    static QString subtitleFor(const AppState& state);

private:
    void createItem();

    AppState& m_state;
    TintLabel* m_title = nullptr;
    TintLabel* m_subtitle = nullptr;
    SearchField* m_search = nullptr;
    SymbolButton* m_new = nullptr;
};

} // namespace kelmo::ui
