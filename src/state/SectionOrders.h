#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "state/AppSection.h"
#include "state/ItemChangeLog.h"
#include "state/ItemOrder.h"
#include "state/ItemSearch.h"

#include <QList>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace kelmo {

// Whether `section` (one of the lists, not the calendar) lists `item`.
bool listsItem(AppSection section, const DayItem& item);

// The lists of the tasks, anniversaries and completed sections in display order, kept from one
// look to the next: a long list is ordered once for a document, day and calendar, follows a
// few changes of the document by moving the items they concern, and a search looks among the
// items of the search it narrows. Whatever the way, the list is the one a full filtering and
// ordering of the items would give.
class SectionOrders {
public:
    // One section's items in display order for one revision of the document, day and calendar.
    struct Order {
        bool valid = false;
        quint64 revision = 0;
        Day today;
        std::optional<Calendar> calendar;
        std::vector<ItemOrder::Key> keys;
        // Another number each time the keys change.
        quint64 generation = 0;
    };

    // The order of `section`'s items made from all of them; not valid when a day no key can
    // hold is met, or when `stop` is set meanwhile. Reads nothing but its arguments, so that
    // it can be made on another thread from a copy of the items.
    static Order made(const QList<DayItem>& items, quint64 revision, AppSection section,
                      const Day& today, const Calendar& calendar,
                      const std::atomic<bool>* stop = nullptr);

    // Keeps `order`, made elsewhere, as `section`'s order if it still holds for the document at
    // `revision` (the same revision, or one whose few changes since `log` tells) on `today`
    // in `calendar`, and nothing kept is as recent; otherwise drops it. Whether it was kept.
    bool take(AppSection section, Order order, quint64 revision, const ItemChangeLog& log,
              const Day& today, const Calendar& calendar);

    // The positions in `items` (at `revision` of the document, whose changes `log` holds) of
    // the items `section` lists and `search` matches, in display order on `today`.
    std::vector<qsizetype> positions(const QList<DayItem>& items, quint64 revision,
                                     const ItemChangeLog& log, AppSection section,
                                     const ItemSearch& search, const Day& today,
                                     const Calendar& calendar);

private:
    // The order of `section`'s items, brought up to date, or made anew if `orNew`; nothing
    // when it is not kept (or its keys cannot be).
    const Order* upToDate(const QList<DayItem>& items, quint64 revision, const ItemChangeLog& log,
                          AppSection section, const Day& today, const Calendar& calendar,
                          bool orNew);
    static bool follow(Order& order, const QList<DayItem>& items, AppSection section,
                       const std::vector<ItemChange>& changes);
    static std::optional<ItemOrder::Key> keyOf(AppSection section, const DayItem& item,
                                               qsizetype position, const Day& today,
                                               const Calendar& calendar);

    std::array<Order, 4> m_orders; // by section
    quint64 m_generations = 0;

    // Searches made in one order (of one section, one generation), the latest last.
    struct Found {
        ItemSearch search;
        std::vector<qsizetype> positions;
    };
    const Order* m_searched = nullptr;
    quint64 m_searchedGeneration = 0;
    std::vector<Found> m_found;
};

} // namespace kelmo
