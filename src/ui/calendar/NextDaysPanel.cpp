/*
 * Shows up to three upcoming days under a heading, with a 全部 button that switches to the
 * anniversaries section. The three entry widgets are built once. refresh() recomputes the upcoming
 * days from the state's items and fills, shows or hides the entries, or shows a hint when there
 * are none. Clicking an entry asks the state to edit its item.
 */
#include "ui/calendar/NextDaysPanel.h"

#include "state/AppState.h"
#include "ui/calendar/Countdown.h"
#include "ui/calendar/UpcomingDays.h"
#include "ui/calendar/UpcomingEntry.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
// This is both the number of entry widgets built and the limit passed to upcomingDays(), so the
// list never needs more widgets than exist.
constexpr int entryCount = 3;
constexpr int spacing = 17;
constexpr int hintMargin = 6;
} // namespace

NextDaysPanel::NextDaysPanel(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* title = new InkLabel(Type::system(13, Type::Weight::medium), &Ink::primary, this);
    title->setText(QStringLiteral("最近的日子"));
    title->setSingleLine(true);
    heading->addWidget(title, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    m_all = new PlainButton(this);
    m_all->setText(QStringLiteral("全部"));
    m_all->setFont(Type::system(11));
    m_all->setColor(&Ink::secondary);
    m_all->setPadding(QMargins(4, 2, 4, 2));
    connect(m_all, &QAbstractButton::clicked, this,
            [this] { m_state.setSection(AppSection::anniversaries); });
    heading->addWidget(m_all, 0, Qt::AlignVCenter);
    layout->addLayout(heading);

    // Entries start hidden; refresh() decides which ones to show.
    for (int i = 0; i < entryCount; ++i) {
        auto* entry = new UpcomingEntry(this);
        // The item is read at click time, so the click follows the latest setEntry().
        connect(entry, &QAbstractButton::clicked, this,
                [this, entry] { m_state.edit(entry->item()); });
        entry->hide();
        layout->addWidget(entry);
        m_entries << entry;
    }

    // The hint sits in its own box so that its top and bottom margins hide along with it.
    m_hintBox = new QWidget(this);
    auto* hintLayout = new QVBoxLayout(m_hintBox);
    hintLayout->setContentsMargins(0, hintMargin, 0, hintMargin);
    m_hint = new InkLabel(Type::system(12), &Ink::secondary, m_hintBox);
    m_hint->setText(QStringLiteral("添加生日或纪念日，在这里看见下一次相聚。"));
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintLayout->addWidget(m_hint);
    layout->addWidget(m_hintBox);
}

void NextDaysPanel::refresh() {
    const Day today = m_state.currentDay();
    const Calendar calendar = m_state.calendar();
    const bool loading = m_state.isLoading();
    // Returns early when the document revision, today, the calendar and the loading flag are
    // reported unchanged since the last refresh.
    if (!m_shown.changed(m_state.documentRevision(), today, calendar, loading))
        return;
    const QList<UpcomingDay> upcoming = upcomingDays(m_state.items(), today, calendar, entryCount);
    for (int i = 0; i < entryCount; ++i) {
        UpcomingEntry* entry = m_entries[i];
        if (i < upcoming.size()) {
            const UpcomingDay& day = upcoming[i];
            // An entry with no next date gets empty countdown text.
            entry->setEntry(day.item, day.next ? countdown(*day.next, today, calendar) : QString());
            entry->show();
        } else {
            entry->hide();
        }
    }
    // The hint invites adding the first one: not while the file's own may still come.
    m_hintBox->setVisible(upcoming.isEmpty() && !loading);
}

// Only entries not explicitly hidden are returned, so the count matches what the last refresh()
// showed.
QList<UpcomingEntry*> NextDaysPanel::entries() const {
    QList<UpcomingEntry*> shown;
    for (UpcomingEntry* entry : m_entries) {
        if (!entry->isHidden())
            shown << entry;
    }
    return shown;
}

} // namespace kelmo::ui
