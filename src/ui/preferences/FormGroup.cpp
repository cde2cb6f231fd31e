/*
 * Draws a rounded box whose rows, each a fixed-height widget holding a label and an optional
 * trailing control, are stacked with no gaps. A hairline separates neighbouring rows, and
 * shownHeight() lets a caller size the box to the rows that are visible.
 */
#include "ui/preferences/FormGroup.h"

#include "ui/style/Ink.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int rowPadding = 12;
constexpr qreal radius = 8;
} // namespace

// With zero margins and spacing, each row starts exactly where the previous one ends, which is
// where paintEvent draws the hairline.
FormGroup::FormGroup(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this)) {
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

QWidget* FormGroup::addRow(QWidget* label, QWidget* trailing, int height) {
    auto* row = new QWidget(this);
    // A fixed height sets the minimum height too, and shownHeight() sums that minimum.
    row->setFixedHeight(height);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(rowPadding, 0, rowPadding, 0);
    line->setSpacing(8);
    label->setParent(row);
    line->addWidget(label, 0, Qt::AlignVCenter);
    line->addStretch(1);
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    m_rows->addWidget(row);
    return row;
}

int FormGroup::shownHeight() const {
    int height = 0;
    for (int i = 0; i < m_rows->count(); ++i)
        if (const QWidget* row = m_rows->itemAt(i)->widget(); row && !row->isHidden())
            height += row->minimumHeight();
    return height;
}

void FormGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = effectiveAppearance() == Appearance::dark;
    painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor::fromRgbF(1, 1, 1, 0.85));
    painter.setPen(QPen(Ink::withOpacity(Ink::primary(), 0.08), 1));
    // The half-pixel inset keeps the one-pixel outline inside the widget's rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor hairline = Ink::rule();
    // Starting at 1 leaves no line above the first row; each line lies on the top edge of a
    // visible row.
    for (int i = 1; i < m_rows->count(); ++i) {
        const QWidget* row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        painter.fillRect(QRect(rowPadding, row->y(), width() - 2 * rowPadding, 1), hairline);
    }
}

} // namespace kelmo::ui
