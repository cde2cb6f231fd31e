/*
 * Builds a fixed-width left column once, in the constructor: a mark, a date line, one SectionRow
 * per section, a rule, a settings link and a footer. refresh() is the only way state gets in. It
 * sets the date, marks the current section's row, and updates the open-task count on the tasks
 * row. Clicking a row writes the section to AppState and clears the query. The settings link is
 * re-emitted as settingsRequested.
 */
#include "ui/main/Sidebar.h"

#include "state/AppState.h"
#include "ui/main/SectionRow.h"
#include "ui/main/SymbolButton.h"
#include "ui/style/Ink.h"
#include "ui/style/RuleLine.h"
#include "ui/style/SymbolMark.h"
#include "ui/style/Symbols.h"
#include "ui/style/TintLabel.h"
#include "ui/style/Typography.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo::ui {

namespace {
constexpr int sidebarWidth = 204;
constexpr int horizontalPadding = 20;
} // namespace

QString Sidebar::dateLine(const QDate& date) {
    // The locale is fixed rather than taken from the system, so the month, day and weekday are
    // always formatted the same way.
    return QLocale(QLocale::Chinese, QLocale::China).toString(date, QStringLiteral("M月d日 dddd"));
}

Sidebar::Sidebar(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    // The width is fixed at 204, with 20 px of horizontal padding on each side.
    setFixedWidth(sidebarWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* sun = new SymbolMark(QStringLiteral("sun.max"), 24, &Ink::accent);
    sun->setAccessibleName(QStringLiteral("栖页标志"));
    auto* mark = new TintLabel(&Ink::primary);
    mark->setFont(Type::display(32));
    mark->setText(QStringLiteral("栖页"));
    header->addWidget(sun, 0, Qt::AlignVCenter);
    header->addWidget(mark, 0, Qt::AlignVCenter);
    header->addStretch();
    column->addSpacing(52);
    column->addLayout(header);
    column->addSpacing(8);

    m_date = new TintLabel(&Ink::secondary);
    m_date->setFont(Type::system(12));
    column->addWidget(m_date);
    column->addSpacing(36);

    // Each row is stored at its section's index. row() and refresh() read every one of the four
    // slots, so they rely on allSections filling all of them.
    for (std::size_t i = 0; i < allSections.size(); ++i) {
        const AppSection section = allSections[i];
        auto* row = new SectionRow(section, this);
        m_rows[i] = row;
        // Switching section also empties the search, so the new section is never shown filtered by
        // an old query.
        connect(row, &SectionRow::clicked, this, [this, section] {
            m_state.setSection(section);
            m_state.setQuery(QString());
        });
        column->addWidget(row);
        column->addSpacing(5);
    }

    column->addStretch(1);
    column->addWidget(new RuleLine(Qt::Horizontal, 0, nullptr, Ink::Role::sidebar));
    column->addSpacing(16);

    // No fill and no corner radius, so this is drawn as a bare link. Left padding of 0 lines it up
    // with the column's other content.
    m_settings = new SymbolButton(QStringLiteral("slider.horizontal.3"), QStringLiteral("设置"),
                                  {.font = Type::system(13),
                                   .foreground = &Ink::secondary,
                                   .fill = {},
                                   .padding = {0, 2, 4, 2},
                                   .cornerRadius = 0,
                                   .spacing = 6});
    connect(m_settings, &SymbolButton::clicked, this, &Sidebar::settingsRequested);
    column->addWidget(m_settings, 0, Qt::AlignLeft);

    column->addSpacing(14);
    auto* footer = new TintLabel(&Ink::tertiary);
    footer->setFont(Type::system(11));
    footer->setText(QStringLiteral("本地保存"));
    column->addWidget(footer);
    column->addSpacing(24);

    // Fills the date and rows before the first show, since the state is otherwise read only when a
    // caller calls refresh().
    refresh();
}

// Linear search over the rows; returns nullptr if no row has that section.
SectionRow* Sidebar::row(AppSection section) const {
    for (SectionRow* row : m_rows)
        if (row->section() == section)
            return row;
    return nullptr;
}

void Sidebar::refresh() {
    // The date is derived from the state's clock and calendar; it is reset only when the string
    // differs.
    m_date->setTextIfChanged(dateLine(m_state.calendar().dateOf(m_state.now())));
    const AppSection current = m_state.section();
    const bool loading = m_state.isLoading();
    // The revision and loading flag go to m_counted. The task count is read and set only when it
    // reports a change, so most refreshes skip counting.
    const bool recount = m_counted.changed(m_state.documentRevision(), loading);
    for (SectionRow* row : m_rows) {
        row->setCurrent(row->section() == current);
        // No count until the file is in: a 0 would be a claim.
        if (row->section() == AppSection::tasks && recount)
            row->setCount(loading ? std::nullopt : std::optional(int(m_state.openTaskCount())));
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints the sidebar colour across the whole widget, behind all the children.
    painter.fillRect(rect(), Ink::sidebar());
}

} // namespace kelmo::ui
