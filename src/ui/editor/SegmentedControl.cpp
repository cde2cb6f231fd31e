/*
 * Builds a one-of-many choice from radio buttons in a button group whose ids are the segment
 * indices. Every segment gets the width of the widest one. The control paints only the rounded
 * track; each SegmentButton paints its own selected, hovered and focused look on top. Only user
 * clicks reach callers, through activated; toggles only trigger a repaint.
 */
#include "ui/editor/SegmentedControl.h"

#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

namespace {
constexpr int controlHeight = 26;
constexpr int inset = 2;
constexpr int textPadding = 14;
constexpr int minimumSegmentWidth = 64;

bool isDark() {
    return effectiveAppearance() == Appearance::dark;
}
} // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    setFont(Type::system(13));
    setCursor(Qt::PointingHandCursor);
}

QSize SegmentButton::sizeHint() const {
    const int text = fontMetrics().horizontalAdvance(this->text());
    // The height is the control height minus the inset on both sides, 26 − 4 = 22, so a segment
    // exactly fills the track inside its margins.
    return {std::max(minimumSegmentWidth, text + 2 * textPadding), controlHeight - 2 * inset};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A checked segment shows its raised fill even when hovered. The hover tint is drawn only on
    // unchecked, enabled segments.
    if (isChecked()) {
        const QColor fill = isDark() ? QColor::fromRgbF(1, 1, 1, 0.16) : QColor(Qt::white);
        painter.setPen(QPen(Ink::withOpacity(Ink::primary(), 0.08), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 5, 5);
    } else if (underMouse() && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Ink::withOpacity(Ink::primary(), 0.04));
        painter.drawRoundedRect(box, 5, 5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.8), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }
    painter.setPen(isEnabled() ? Ink::primary() : Ink::tertiary());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SegmentedControl::SegmentedControl(const QStringList& segments, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(0);
    int width = 0;
    for (const QString& text : segments) {
        auto* button = new SegmentButton(text, this);
        // The widest hint sets one shared width. Hints of 64 and 90 make both segments 90 wide.
        width = std::max(width, button->sizeHint().width());
        // The id is the position in m_buttons, so checkedId and setCurrentIndex use the same
        // numbering.
        m_group->addButton(button, int(m_buttons.size()));
        m_buttons << button;
        row->addWidget(button);
    }
    for (SegmentButton* button : m_buttons)
        button->setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
    // Toggles come from both clicks and setCurrentIndex, so the control repaints in either case.
    connect(m_group, &QButtonGroup::idToggled, this, [this] { update(); });
}

// Returns -1 while no segment is checked, which is the state after construction until a click or
// setCurrentIndex.
int SegmentedControl::currentIndex() const {
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index) {
    // Indices out of range are ignored. Checking from code emits the group's toggle signal, not
    // idClicked, so activated stays silent.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink::withOpacity(Ink::primary(), isDark() ? 0.1 : 0.06));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
}

} // namespace kelmo::ui
