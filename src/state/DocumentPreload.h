#pragma once

#include "storage/LocalRepository.h"

#include <QString>
#include <expected>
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

    static std::shared_ptr<DocumentPreload> start(const QString& directory);
    // A preload whose result is already at hand.
    static std::shared_ptr<DocumentPreload> finished(const QString& directory, Result result);

    const QString& directory() const { return m_directory; }
    // Waits for the read to finish. Empty after the first call.
    std::optional<Result> take();

private:
    explicit DocumentPreload(const QString& directory);

    QString m_directory;
    std::mutex m_mutex;
    std::future<Result> m_result;
};

} // namespace kelmo
