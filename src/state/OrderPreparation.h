#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "state/AppSection.h"
#include "state/SectionOrders.h"

#include <QList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace kelmo {

// Makes the orders of the list sections on a thread of its own once a document or a day is
// new, so that the first look at a long list finds its order made instead of ordering every
// item while the user waits. Each order is handed to `take` (which the caller makes safe to
// call from that thread), and the taker decides whether it still holds: a look made before it
// arrives orders the items itself, as it would without this.
class OrderPreparation {
public:
    using Take = std::function<void(AppSection, std::shared_ptr<SectionOrders::Order>)>;
    // Gets the copy of the items back when the work is done; called from that thread too.
    using GiveBack = std::function<void(QList<DayItem>)>;

    OrderPreparation();
    // Stops the work under way and waits for it to end.
    ~OrderPreparation();
    OrderPreparation(const OrderPreparation&) = delete;
    OrderPreparation& operator=(const OrderPreparation&) = delete;

    // Starts making the orders of `items` (a copy, shared until either side changes it) at
    // `revision` on `today`, and stops making any of an earlier start. The copy goes back
    // through `giveBack` to be let go on the caller's thread: the owner of the document may
    // change it in place once it is the only holder, and that must come after every read here,
    // which a release on this thread does not promise.
    void start(QList<DayItem> items, quint64 revision, const Day& today, const Calendar& calendar,
               Take take, GiveBack giveBack);
    // Blocks until what was started is made and handed on (or stopped).
    void wait();

private:
    QThreadPool m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
};

} // namespace kelmo
