/*
 * Prepares the section orders on a pool limited to one thread. Each start raises the stop flag of
 * the previous job, and a stopped job hands on no further order but still gives its items back.
 */
#include "state/OrderPreparation.h"

#include <utility>

namespace kelmo {

OrderPreparation::OrderPreparation() {
    // With only one thread, a new job runs only after the stopped one has ended.
    m_thread.setMaxThreadCount(1);
}

OrderPreparation::~OrderPreparation() {
    // Raised first so that the running job hands on no further order before the wait below
    // returns.
    if (m_stop)
        m_stop->store(true);
    m_thread.waitForDone();
}

void OrderPreparation::start(QList<DayItem> items, quint64 revision, const Day& today,
                             const Calendar& calendar, Take take, GiveBack giveBack) {
    if (m_stop)
        m_stop->store(true);
    // Each job holds its own flag, so the old one stays raised.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_thread.start([items = std::move(items), revision, today, calendar, take = std::move(take),
                    giveBack = std::move(giveBack), stop = m_stop]() mutable {
        // The section most often opened first comes first.
        for (const AppSection section :
             {AppSection::tasks, AppSection::anniversaries, AppSection::completed}) {
            auto order = std::make_shared<SectionOrders::Order>(
                SectionOrders::made(items, revision, section, today, calendar, stop.get()));
            if (stop->load())
                break;
            if (order->valid)
                take(section, std::move(order));
        }
        giveBack(std::exchange(items, {}));
    });
}

void OrderPreparation::wait() {
    m_thread.waitForDone();
}

} // namespace kelmo
