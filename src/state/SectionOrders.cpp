#include "state/SectionOrders.h"

#include <algorithm>

namespace kelmo {

namespace {
// Beyond this many changes since an order was made, it is made again: following each change
// walks the whole order.
constexpr size_t mostChangesFollowed = 16;
// Searches kept per order: enough to type a word and erase it again.
constexpr size_t mostSearchesKept = 8;
} // namespace

bool listsItem(AppSection section, const DayItem& item) {
    switch (section) {
    case AppSection::calendar:
        return false;
    case AppSection::tasks:
        return item.kind == ItemKind::task && !item.isCompleted();
    case AppSection::anniversaries:
        return item.kind == ItemKind::birthday || item.kind == ItemKind::anniversary;
    case AppSection::completed:
        return item.kind == ItemKind::task && item.isCompleted();
    }
    return false;
}

std::optional<ItemOrder::Key> SectionOrders::keyOf(AppSection section, const DayItem& item,
                                                   qsizetype position, const Day& today,
                                                   const Calendar& calendar) {
    if (section == AppSection::completed)
        return ItemOrder::completionKey(item, position);
    return ItemOrder::importanceKey(item, position, today, calendar);
}

SectionOrders::Order SectionOrders::made(const QList<DayItem>& items, quint64 revision,
                                         AppSection section, const Day& today,
                                         const Calendar& calendar, const std::atomic<bool>* stop) {
    // How many items between two looks at `stop`.
    constexpr qsizetype stride = 4096;
    Order order{true, revision, today, calendar, {}, 0};
    order.keys.reserve(size_t(items.size()));
    for (qsizetype position = 0; position < items.size(); ++position) {
        if (stop && position % stride == 0 && stop->load(std::memory_order_relaxed))
            return {};
        const DayItem& item = items.at(position);
        if (!listsItem(section, item))
            continue;
        const std::optional<ItemOrder::Key> key = keyOf(section, item, position, today, calendar);
        if (!key)
            return {};
        order.keys.push_back(*key);
    }
    ItemOrder::sortKeys(order.keys);
    order.keys.shrink_to_fit();
    return order;
}

bool SectionOrders::take(AppSection section, Order order, quint64 revision,
                         const ItemChangeLog& log, const Day& today, const Calendar& calendar) {
    if (!order.valid || order.today != today || order.calendar != calendar ||
        order.revision > revision)
        return false;
    if (order.revision != revision) {
        // Followed on the next look, as a kept order is.
        const std::optional<std::vector<ItemChange>> changes = log.since(order.revision);
        if (!changes || changes->size() > mostChangesFollowed)
            return false;
    }
    Order& kept = m_orders[size_t(section)];
    if (kept.valid && kept.today == today && kept.calendar == calendar &&
        kept.revision >= order.revision)
        return false;
    kept = std::move(order);
    kept.generation = ++m_generations;
    return true;
}

bool SectionOrders::follow(Order& order, const QList<DayItem>& items, AppSection section,
                           const std::vector<ItemChange>& changes) {
    std::vector<ItemOrder::Key>& keys = order.keys;
    // The changes refer to the documents between, of which only the last is here: the items
    // they touch are taken out and their places followed through the later changes, then
    // the items at those places are put in anew.
    std::vector<qsizetype> touched;
    const auto takeOut = [&](qsizetype position) {
        const auto at = std::find_if(keys.begin(), keys.end(), [&](const ItemOrder::Key& key) {
            return key.position == position;
        });
        if (at != keys.end())
            keys.erase(at);
    };
    for (const ItemChange& change : changes) {
        const qsizetype p = change.position;
        switch (change.kind) {
        case ItemChange::Kind::changed:
            takeOut(p);
            if (std::find(touched.begin(), touched.end(), p) == touched.end())
                touched.push_back(p);
            break;
        case ItemChange::Kind::removed:
            takeOut(p);
            std::erase(touched, p);
            for (ItemOrder::Key& key : keys)
                key.position -= key.position > p ? 1 : 0;
            for (qsizetype& position : touched)
                position -= position > p ? 1 : 0;
            break;
        case ItemChange::Kind::added:
            for (ItemOrder::Key& key : keys)
                key.position += key.position >= p ? 1 : 0;
            for (qsizetype& position : touched)
                position += position >= p ? 1 : 0;
            touched.push_back(p);
            break;
        }
    }
    for (const qsizetype position : touched) {
        if (position < 0 || position >= items.size())
            return false;
        const DayItem& item = items.at(position);
        if (!listsItem(section, item))
            continue;
        const std::optional<ItemOrder::Key> key =
            keyOf(section, item, position, order.today, *order.calendar);
        if (!key)
            return false;
        keys.insert(std::lower_bound(keys.begin(), keys.end(), *key), *key);
    }
    return true;
}

const SectionOrders::Order* SectionOrders::upToDate(const QList<DayItem>& items, quint64 revision,
                                                    const ItemChangeLog& log, AppSection section,
                                                    const Day& today, const Calendar& calendar,
                                                    bool orNew) {
    Order& order = m_orders[size_t(section)];
    const bool sameDay = order.valid && order.today == today && order.calendar == calendar;
    if (sameDay && order.revision == revision)
        return &order;
    if (sameDay) {
        const std::optional<std::vector<ItemChange>> changes = log.since(order.revision);
        if (changes && changes->size() <= mostChangesFollowed &&
            follow(order, items, section, *changes)) {
            order.revision = revision;
            order.generation = ++m_generations;
            return &order;
        }
    }

    // What is kept no longer holds (a change the log does not tell, or one that could not be
    // followed, which may have left the keys half changed).
    order = {};
    if (!orNew)
        return nullptr;
    order = made(items, revision, section, today, calendar);
    if (!order.valid)
        return nullptr;
    order.generation = ++m_generations;
    return &order;
}

std::vector<qsizetype> SectionOrders::positions(const QList<DayItem>& items, quint64 revision,
                                                const ItemChangeLog& log, AppSection section,
                                                const ItemSearch& search, const Day& today,
                                                const Calendar& calendar) {
    // A search in a section without its order is quicker made from the items it matches: all
    // items would be ordered to show a few, and searched out of the order they lie in memory.
    const Order* order =
        upToDate(items, revision, log, section, today, calendar, search.matchesAll());
    if (!order) {
        // (Or a day no key can hold.)
        std::vector<qsizetype> listed;
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (listsItem(section, items.at(position)) && search.matches(items.at(position)))
                listed.push_back(position);
        }
        if (section == AppSection::completed)
            return ItemOrder::orderByCompletionLatestFirst(items, std::move(listed));
        return ItemOrder::orderByImportanceAndNextOccurrence(items, std::move(listed), today,
                                                             calendar);
    }

    if (search.matchesAll()) {
        std::vector<qsizetype> all(order->keys.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = order->keys[i].position;
        return all;
    }

    if (m_searched != order || m_searchedGeneration != order->generation) {
        m_found.clear();
        m_searched = order;
        m_searchedGeneration = order->generation;
    }
    // The same search again, or one that narrows a search made before: the latest such.
    for (auto found = m_found.rbegin(); found != m_found.rend(); ++found) {
        if (found->search == search)
            return found->positions;
    }
    const auto wider = std::find_if(m_found.rbegin(), m_found.rend(), [&](const Found& found) {
        return search.narrows(found.search);
    });
    std::vector<qsizetype> matching;
    // In display order the items lie all over memory: each is asked for some places ahead.
    const auto keep = [&](size_t count, auto positionAt) {
        constexpr size_t ahead = 8;
        for (size_t i = 0; i < count; ++i) {
            if (i + ahead < count)
                prefetch(items.at(positionAt(i + ahead)));
            if (const qsizetype position = positionAt(i); search.matches(items.at(position)))
                matching.push_back(position);
        }
    };
    if (wider != m_found.rend())
        keep(wider->positions.size(), [&](size_t i) { return wider->positions[i]; });
    else
        keep(order->keys.size(), [&](size_t i) { return order->keys[i].position; });
    if (m_found.size() == mostSearchesKept)
        m_found.erase(m_found.begin());
    m_found.push_back({search, matching});
    return matching;
}

} // namespace kelmo
