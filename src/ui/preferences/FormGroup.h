#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kelmo::ui {

// The rounded box of a grouped form: rows stacked inside it, a hairline between neighbours.
class FormGroup : public QWidget {
    Q_OBJECT
public:
    explicit FormGroup(QWidget* parent = nullptr);

    // The height of the rows shown now.
    int shownHeight() const;

    // Adds a row of `height` pixels: `label` on the left, `trailing` (if any) on the right.
    // Gives the row, which may be hidden and shown again.
    QWidget* addRow(QWidget* label, QWidget* trailing, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

} // namespace kelmo::ui
