#include "state/DocumentPreload.h"

#include "storage/LocalRepository.h"

namespace kelmo {

DocumentPreload::DocumentPreload(const QString& directory) : m_directory(directory) {}

std::shared_ptr<DocumentPreload> DocumentPreload::start(const QString& directory) {
    std::shared_ptr<DocumentPreload> preload(new DocumentPreload(directory));
    // The worker gets its own copy of the path: QString's sharing is thread-safe, but the
    // object it came from may change hands.
    preload->m_result = std::async(std::launch::async, [path = QString(directory)] {
        return LocalRepository(path).loadWithIdentity();
    });
    return preload;
}

std::shared_ptr<DocumentPreload> DocumentPreload::finished(const QString& directory,
                                                           Result result) {
    std::shared_ptr<DocumentPreload> preload(new DocumentPreload(directory));
    std::promise<Result> promise;
    preload->m_result = promise.get_future();
    promise.set_value(std::move(result));
    return preload;
}

std::optional<DocumentPreload::Result> DocumentPreload::take() {
    const std::lock_guard lock(m_mutex);
    if (!m_result.valid())
        return std::nullopt;
    return m_result.get();
}

} // namespace kelmo
