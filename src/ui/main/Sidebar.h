#pragma once

#include "state/AppSection.h"
#include "ui/ShownInputs.h"

#include <QDate>
#include <QWidget>
#include <array>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class TintLabel;
class SectionRow;
class SymbolButton;

// The left column: product mark, today's date, one row per section, the settings link and the
// footer. It reads the state on refresh() and writes only `section` and `query`.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(AppState& state, QWidget* parent = nullptr);

    void refresh();

    SectionRow* row(AppSection section) const;
    SymbolButton* settingsLink() const { return m_settings; }

    // "12月16日 星期三".
    static QString dateLine(const QDate& date);

Q_SIGNALS:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    TintLabel* m_date = nullptr;
    std::array<SectionRow*, 4> m_rows{};
    SymbolButton* m_settings = nullptr;
    // The open tasks are counted again only when the items may have changed.
    ShownInputs<quint64, bool> m_counted;
};

} // namespace kelmo::ui
