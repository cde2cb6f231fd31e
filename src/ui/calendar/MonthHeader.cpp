/*
 * Builds the row above the month grid: a title on the left, a stretch, then buttons for the
 * previous month, today and the next month. The buttons only ask the shared state to move the
 * month or go to today. The title changes only when refresh() is called, so the owner must call it
 * after the state changes.
 */
#include "ui/calendar/MonthHeader.h"

#include "state/AppState.h"
#include "ui/calendar/DayTexts.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QHBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int chevronBox = 28;
constexpr int chevronGlyph = 20;

// The arrow buttons show only a glyph, so the same name serves as both the accessible name and the
// tooltip. The glyph is smaller than the fixed square box.
PlainButton* chevron(const QString& symbol, const QString& name, QWidget* parent) {
    auto* button = new PlainButton(parent);
    button->setSymbol(symbol, chevronGlyph);
    button->setBox(QSize(chevronBox, chevronBox));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}
} // namespace

MonthHeader::MonthHeader(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);

    m_title = new InkLabel(Type::system(20, Type::Weight::medium), &Ink::primary, this);
    m_title->setSingleLine(true);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_previous = chevron(QStringLiteral("chevron.left"), QStringLiteral("上个月"), this);
    // Moves relative to the state's current month; the title is not updated here.
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_state.moveMonth(-1); });
    layout->addWidget(m_previous, 0, Qt::AlignVCenter);

    m_today = new PlainButton(this);
    m_today->setText(QStringLiteral("今天"));
    m_today->setFont(Type::system(12));
    m_today->setPadding(QMargins(8, 4, 8, 4));
    // What today() resets is up to the state.
    connect(m_today, &QAbstractButton::clicked, this, [this] { m_state.today(); });
    layout->addWidget(m_today, 0, Qt::AlignVCenter);

    m_next = chevron(QStringLiteral("chevron.right"), QStringLiteral("下个月"), this);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_state.moveMonth(1); });
    layout->addWidget(m_next, 0, Qt::AlignVCenter);
}

void MonthHeader::refresh() {
    // Reads the month from the state again on each call, so it can be called after any change.
    m_title->setText(monthTitle(m_state.month()));
}

} // namespace kelmo::ui
