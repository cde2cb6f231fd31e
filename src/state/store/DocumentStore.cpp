#include "state/store/DocumentStore.h"

#include "state/store/DataFolderWatcher.h"

#include <QCoreApplication>

namespace kelmo {

DocumentStore::DocumentStore(const QString& directory, DocumentWriter writer, QObject* parent)
    : QObject(parent), m_writer(std::move(writer)) {
    // Without an application there is no event loop to hear the watch (some tools and
    // benchmarks); changes are still found before every write.
    if (QCoreApplication::instance()) {
        m_watcher = new DataFolderWatcher(LocalRepository(directory).fileURL(), this);
        connect(m_watcher, &DataFolderWatcher::changed, this, &DocumentStore::checkFile);
    }
    m_thread = std::thread([this] { run(); });
    // The file may have changed between start-up's read and the start of the watch.
    checkFile();
}

DocumentStore::~DocumentStore() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // Every edit handed over is written before the thread ends; news of it is not delivered.
    m_thread.join();
}

qint64 DocumentStore::submit(DocumentEdit edit) {
    edit.sequence = ++m_lastSequence;
    m_unsettled.append(edit);
    {
        const std::lock_guard lock(m_mutex);
        m_queue.append(std::move(edit));
    }
    m_wake.notify_one();
    return m_lastSequence;
}

void DocumentStore::checkFile() {
    {
        const std::lock_guard lock(m_mutex);
        m_checkRequested = true;
    }
    m_wake.notify_one();
}

void DocumentStore::waitForWrites() {
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.isEmpty() && !m_checkRequested && !m_busy; });
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void DocumentStore::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.isEmpty() || m_checkRequested || m_stopping; });
        std::optional<DiskReport> report;
        m_busy = true;
        if (!m_queue.isEmpty()) {
            // Everything that arrived while the last write was under way goes out as one.
            const QList<DocumentEdit> batch = std::exchange(m_queue, {});
            lock.unlock();
            report = m_writer.write(batch);
        } else if (m_stopping) {
            m_busy = false;
            break;
        } else {
            m_checkRequested = false;
            lock.unlock();
            report = m_writer.check();
        }
        if (report) {
            QMetaObject::invokeMethod(
                this, [this, report = std::move(*report)] { deliver(report); },
                Qt::QueuedConnection);
        }
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

void DocumentStore::deliver(const DiskReport& report) {
    StoreNews news;
    news.report = report;
    qsizetype settled = 0;
    while (settled < m_unsettled.size() && m_unsettled[settled].sequence <= report.settledThrough)
        ++settled;
    news.settled = m_unsettled.first(settled);
    m_unsettled.remove(0, settled);
    if (report.document) {
        // What is on disk, with the edits still on their way to it.
        IndexedDocument shown = *report.document;
        for (const DocumentEdit& edit : std::as_const(m_unsettled))
            shown.apply(edit);
        news.document = std::move(shown);
    }
    Q_EMIT this->news(news);
}

} // namespace kelmo
