#pragma once

#include "storage/LocalRepository.h"

#include <QString>
#include <condition_variable>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace kelmo {

// The data file read on a worker thread from the first moments of the process, so that
// reading and checking it overlaps the toolkit's own start-up. AppState takes the result once,
// when it opens the same directory; otherwise it reads the file itself.
class DocumentPreload {
public:
    using Result = std::expected<StoredDocument, RepositoryError>;
    using Loader = std::function<Result()>;

    // `load` reads the file (by default LocalRepository::loadWithIdentity on `directory`, on the
    // worker's thread alone).
    static std::shared_ptr<DocumentPreload> start(const QString& directory, Loader load = {});
    // A preload whose result is already at hand.
    static std::shared_ptr<DocumentPreload> finished(const QString& directory, Result result);
    ~DocumentPreload();

    const QString& directory() const { return m_directory; }
    // Whether take() would return without waiting.
    bool ready() const;
    // Calls `done` once the read is over: at once, on this thread, if it is already, else on
    // the worker's thread when it ends. A second call replaces the first.
    void whenReady(std::function<void()> done);
    // Waits for the read to finish. Empty after the first call.
    std::optional<Result> take();

private:
    explicit DocumentPreload(const QString& directory);
    void finish(Result result);

    QString m_directory;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    std::optional<Result> m_result;
    bool m_done = false;
    bool m_taken = false;
    std::function<void()> m_whenReady;
    // Last, so that it goes first: its end waits for the worker, which still uses the above.
    std::future<void> m_worker;
};

} // namespace kelmo
