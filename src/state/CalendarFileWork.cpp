#include "state/CalendarFileWork.h"

#include "state/AnswerRelay.h"

namespace kelmo {

CalendarFileWork::CalendarFileWork(std::function<void()> announce, QObject* parent)
    : QObject(parent), m_announce(std::move(announce)) {
    m_thread.setMaxThreadCount(1);
}

CalendarFileWork::~CalendarFileWork() {
    m_thread.waitForDone();
}

void CalendarFileWork::launch(std::unique_ptr<Job> job) {
    m_announce();
    job->number = ++m_jobs;
    m_job = std::move(job);
    // Only the job's address crosses: the copy of the items, the work and its result are let
    // go here, after the answer that the work is done.
    m_thread.start([job = m_job.get(), gate = m_gate,
                    answer = relayTo<>(this, [this, number = m_job->number] { done(number); })] {
        if (gate)
            gate();
        job->run(job->items);
        job->finished.store(true, std::memory_order_release);
        answer();
    });
}

void CalendarFileWork::finish() {
    m_thread.waitForDone();
    if (m_job)
        done(m_job->number);
}

void CalendarFileWork::done(quint64 number) {
    if (!m_job || m_job->number != number || !m_job->finished.load(std::memory_order_acquire))
        return;
    m_announce();
    const std::unique_ptr<Job> job = std::move(m_job);
    job->items = {};
    job->deliver();
}

} // namespace kelmo
