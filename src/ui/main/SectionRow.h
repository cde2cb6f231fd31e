#pragma once

#include "state/AppSection.h"

#include <QAbstractButton>
#include <optional>

namespace kelmo::ui {

// One sidebar row: the section's symbol, its title and, on the tasks row, the open-task count.
// The whole padded rectangle is the click target; the current section's row is filled.
class SectionRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SectionRow(AppSection section, QWidget* parent = nullptr);

    AppSection section() const { return m_section; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    void setCount(std::optional<int> count);
    std::optional<int> count() const { return m_count; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppSection m_section;
    bool m_current = false;
    std::optional<int> m_count;
};

} // namespace kelmo::ui
