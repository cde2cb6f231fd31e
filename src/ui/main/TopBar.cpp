/*
 * Builds the main column's header and keeps it in step with AppState: the constructor lays out the
 * title and subtitle labels, the search field and the new-item button, then calls refresh(), which
 * copies the section title, subtitle, query and write permission into them. Search edits go
 * straight to setQuery, and the button creates an item whose kind and day depend on the current
 * section. Subtitle counts are cached per section in m_counts and retaken only when the document
 * revision, today or the calendar differ from those they were taken for.
 */
#include "ui/main/TopBar.h"

#include "state/AppState.h"
#include "state/Occurrence.h"
#include "ui/main/SearchField.h"
#include "ui/main/SymbolButton.h"
#include "ui/style/Ink.h"
#include "ui/style/TintLabel.h"
#include "ui/style/Typography.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo::ui {

QString TopBar::subtitleText() {
    const AppSection section = m_state.section();
    // This returns before the loading check, so the anniversaries line shows even while the
    // document is still loading.
    if (section == AppSection::anniversaries)
        return QStringLiteral("生日与值得记住的日子");
    // A count of the empty document a long file stands in for would be a claim.
    if (m_state.isLoading())
        return QString();
    const QList<DayItem>& items = m_state.items();
    const Day today = m_state.currentDay();
    const Calendar calendar = m_state.calendar();
    // The section's enum value indexes m_counts, so every section must map below
    // allSections.size(); the anniversaries slot is never filled.
    Count& count = m_counts[size_t(section)];
    // When changed() reports that the revision, day or calendar differs, only this section's count
    // is retaken, so switching back to a section with nothing changed reuses its n.
    if (count.takenFor.changed(m_state.documentRevision(), today, calendar)) {
        switch (section) {
        case AppSection::calendar:
            // Counts the items that occur today under the current calendar: three of ten items
            // falling on today give "3 件今日安排".
            count.n = std::ranges::count_if(
                items, [&](const DayItem& item) { return occursOn(item, today, calendar); });
            break;
        case AppSection::tasks:
            count.n = m_state.openTaskCount();
            break;
        case AppSection::completed:
            count.n = std::ranges::count_if(items,
                                            [](const DayItem& item) { return item.isCompleted(); });
            break;
        case AppSection::anniversaries:
            break;
        }
    }
    switch (section) {
    case AppSection::calendar:
        return QString::number(count.n) + QStringLiteral(" 件今日安排");
    case AppSection::tasks:
        return QString::number(count.n) + QStringLiteral(" 件待办");
    case AppSection::completed:
        return QString::number(count.n) + QStringLiteral(" 件小事已完成");
    case AppSection::anniversaries:
        break;
    }
    return {};
}

TopBar::TopBar(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(34, 44, 34, 24);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    m_title = new TintLabel(&Ink::primary);
    m_title->setFont(Type::display(32));
    m_subtitle = new TintLabel(&Ink::secondary);
    m_subtitle->setFont(Type::system(12));
    // The line keeps its place while it is blank (a long file still being read).
    m_subtitle->setMinimumHeight(QFontMetrics(m_subtitle->font())
                                     .boundingRect(QRect(), 0, QStringLiteral("0 件今日安排"))
                                     .height());
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch(1);

    m_search = new SearchField;
    connect(m_search, &SearchField::textEdited, this,
            [this](const QString& text) { m_state.setQuery(text); });
    row->addWidget(m_search, 0, Qt::AlignVCenter);

    m_new = new SymbolButton(QStringLiteral("plus"), QStringLiteral("新建"),
                             {.font = Type::system(13, Type::Weight::medium),
                              .foreground = &Ink::page,
                              .fill = &Ink::accent,
                              .padding = {13, 9, 13, 9},
                              .cornerRadius = 8,
                              .spacing = 5});
    m_new->setObjectName(QStringLiteral("new-item"));
    connect(m_new, &SymbolButton::clicked, this, &TopBar::createItem);
    row->addWidget(m_new, 0, Qt::AlignVCenter);

    refresh();
}

void TopBar::createItem() {
    const AppSection section = m_state.section();
    // Anniversaries create an anniversary and every other section a task; only the calendar
    // section passes its selected day, so the tasks section creates a task with no day.
    const ItemKind kind =
        section == AppSection::anniversaries ? ItemKind::anniversary : ItemKind::task;
    std::optional<Day> day;
    if (section == AppSection::calendar)
        day = m_state.selectedDay();
    m_state.newItem(kind, day);
}

void TopBar::refresh() {
    m_title->setTextIfChanged(rawValue(m_state.section()));
    m_subtitle->setTextIfChanged(subtitleText());
    // The search field is hidden only in the calendar section.
    m_search->setVisible(m_state.section() != AppSection::calendar);
    m_search->setTextIfChanged(m_state.query());
    m_new->setEnabled(m_state.canWrite());
}

} // namespace kelmo::ui
