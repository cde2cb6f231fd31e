/*
 * Builds a collapsible section: a checkable header button that paints its own chevron and title,
 * over a content widget hidden until the header is checked. The header's checked state is the only
 * record of whether the section is open: isExpanded reads it, setExpanded sets it, and its toggled
 * signal shows or hides the content and passes the change on as expandedChanged.
 */
#include "ui/editor/DisclosureSection.h"

#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
// The chevron sits centred in a square this wide at the left edge; the title starts after it and
// chevronGap.
constexpr int chevronBox = 12;
constexpr int chevronGap = 5;
constexpr int sectionFontSize = 12;
constexpr int contentSpacing = 14;
constexpr int contentTopPadding = 12;
} // namespace

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setCheckable(true);
    setFont(Type::system(sectionFontSize));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DisclosureButton::sizeHint() const {
    // Width is chevron box, gap and title advance plus 2; height is the taller of the chevron box
    // and a text line, plus 2.
    return {chevronBox + chevronGap + fontMetrics().horizontalAdvance(text()) + 2,
            std::max(chevronBox, fontMetrics().height()) + 2};
}

void DisclosureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Ink::secondary();

    // A small chevron, drawn rather than taken from the icon font so it can turn in place.
    const QPointF centre(chevronBox / 2.0, height() / 2.0);
    QPainterPath chevron;
    // Open: a downward V 7 px wide and 3.5 px tall around the centre; closed: the same V turned to
    // point right.
    if (isChecked()) {
        chevron.moveTo(centre + QPointF(-3.5, -1.75));
        chevron.lineTo(centre + QPointF(0, 1.75));
        chevron.lineTo(centre + QPointF(3.5, -1.75));
    } else {
        chevron.moveTo(centre + QPointF(-1.75, -3.5));
        chevron.lineTo(centre + QPointF(1.75, 0));
        chevron.lineTo(centre + QPointF(-1.75, 3.5));
    }
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect(chevronBox + chevronGap, 0, width() - chevronBox - chevronGap, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());

    // The ring is inset by half its 1.5 px pen so it lies whole inside the widget.
    if (hasFocus()) {
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

DisclosureSection::DisclosureSection(const QString& title, QWidget* parent)
    : QWidget(parent), m_header(new DisclosureButton(title, this)), m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header, 0, Qt::AlignLeft);
    column->addWidget(m_content);
    m_contentLayout->setContentsMargins(0, contentTopPadding, 0, 0);
    m_contentLayout->setSpacing(contentSpacing);
    m_contentLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts hidden to match the unchecked header.
    m_content->setVisible(false);
    // toggled fires only on a real change, so setExpanded with the current state neither re-shows
    // the content nor emits expandedChanged.
    connect(m_header, &QAbstractButton::toggled, this, [this](bool open) {
        m_content->setVisible(open);
        Q_EMIT expandedChanged(open);
    });
}

bool DisclosureSection::isExpanded() const {
    return m_header->isChecked();
}

void DisclosureSection::setExpanded(bool expanded) {
    m_header->setChecked(expanded);
}

} // namespace kelmo::ui
