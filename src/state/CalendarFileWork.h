#pragma once

#include "model/DayItem.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelmo {

// Runs the long work of a calendar file (encoding and writing, reading and parsing) on a
// thread of its own, one piece at a time, so that the window goes on answering while a long
// file is made or read. The work reads a copy of the items that stays here: it is let go on
// this thread once the work is done. The owner of the document may change it in place once it
// is the only holder, and that must follow every read over there, which letting go of the
// copy on that thread would not promise.
class CalendarFileWork : public QObject {
public:
    // `announce` runs on this thread before `busy()` changes.
    explicit CalendarFileWork(std::function<void()> announce, QObject* parent = nullptr);
    // Waits for the work under way: a file being written is finished, never left half.
    ~CalendarFileWork() override;

    // Runs on the work's thread before each piece of work; none outside tests, where it holds
    // the work while the test looks at the window.
    void setGate(std::function<void()> gate) { m_gate = std::move(gate); }

    bool busy() const { return m_job != nullptr; }

    // Runs `work(items)` over there and hands its result to `done` here, unless work is under
    // way already: then nothing starts and the answer is false.
    template <typename Result>
    bool start(QList<DayItem> items, std::function<Result(const QList<DayItem>&)> work,
               std::function<void(Result)> done) {
        if (busy())
            return false;
        auto result = std::make_shared<std::optional<Result>>();
        auto job = std::make_unique<Job>();
        job->items = std::move(items);
        job->run = [result, work = std::move(work)](const QList<DayItem>& items) {
            result->emplace(work(items));
        };
        job->deliver = [result, done = std::move(done)] {
            done(std::move(**result));
        };
        launch(std::move(job));
        return true;
    }

    // Blocks until the work under way is done and hands its result on now, instead of when
    // this thread's events are next processed. For tests and benchmarks.
    void finish();

private:
    struct Job {
        QList<DayItem> items;
        std::function<void(const QList<DayItem>&)> run;
        std::function<void()> deliver;
        quint64 number = 0;
        // Set over there once `run` is done; read here before anything of the job is touched,
        // which orders those reads and writes after the work's in terms the thread checker
        // sees too (the event that brings the answer passes through Qt's own locks).
        std::atomic<bool> finished = false;
    };

    void launch(std::unique_ptr<Job> job);
    // Takes the result of job `number` if it is still the one under way.
    void done(quint64 number);

    std::function<void()> m_announce;
    std::function<void()> m_gate;
    QThreadPool m_thread;
    std::unique_ptr<Job> m_job;
    quint64 m_jobs = 0;
};

} // namespace kelmo
