#include "state/DocumentPreload.h"

#include "storage/LocalRepository.h"

namespace kelmo {

DocumentPreload::DocumentPreload(const QString& directory) : m_directory(directory) {}

DocumentPreload::~DocumentPreload() = default;

std::shared_ptr<DocumentPreload> DocumentPreload::start(const QString& directory, Loader load) {
    std::shared_ptr<DocumentPreload> preload(new DocumentPreload(directory));
    if (!load) {
        // The worker gets its own copy of the path: QString's sharing is thread-safe, but the
        // object it came from may change hands.
        load = [path = QString(directory)] { return LocalRepository(path).loadWithIdentity(); };
    }
    // The worker is joined by the preload's end, so it may use the preload until then.
    DocumentPreload* self = preload.get();
    preload->m_worker =
        std::async(std::launch::async, [self, load = std::move(load)] { self->finish(load()); });
    return preload;
}

std::shared_ptr<DocumentPreload> DocumentPreload::finished(const QString& directory,
                                                           Result result) {
    std::shared_ptr<DocumentPreload> preload(new DocumentPreload(directory));
    preload->finish(std::move(result));
    return preload;
}

void DocumentPreload::finish(Result result) {
    std::function<void()> done;
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_done = true;
        done = std::move(m_whenReady);
    }
    m_finished.notify_all();
    if (done)
        done();
}

bool DocumentPreload::ready() const {
    const std::lock_guard lock(m_mutex);
    return m_done;
}

void DocumentPreload::whenReady(std::function<void()> done) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_done) {
            m_whenReady = std::move(done);
            return;
        }
    }
    done();
}

std::optional<DocumentPreload::Result> DocumentPreload::take() {
    std::unique_lock lock(m_mutex);
    if (m_taken)
        return std::nullopt;
    m_finished.wait(lock, [this] { return m_done; });
    m_taken = true;
    return std::exchange(m_result, std::nullopt);
}

} // namespace kelmo
