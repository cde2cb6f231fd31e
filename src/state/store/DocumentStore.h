#pragma once

#include "state/store/DiskReport.h"
#include "state/store/DocumentEdit.h"
#include "state/store/DocumentWriter.h"
#include "state/store/IndexedDocument.h"

#include <QList>
#include <QObject>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kelmo {

class DataFolderWatcher;

// What the UI learns from the disk: a DiskReport, with the document to show rebuilt from the
// one on disk plus the edits still under way, and the edits this report settled.
struct StoreNews {
    DiskReport report;
    // What to show now, when it changed.
    std::optional<IndexedDocument> document;
    QList<DocumentEdit> settled;
};

// The data file seen from the UI thread. Edits are handed over at once and written on a
// thread of its own, so that the window never waits for the disk; edits that arrive while a
// write is under way go out together in the next one. The file is watched, and what happens
// to it (changed, removed, no longer readable, a failed write) comes back as news on the UI
// thread. Destroying the store waits for the writes under way.
class DocumentStore : public QObject {
    Q_OBJECT
public:
    DocumentStore(const QString& directory, DocumentWriter writer, QObject* parent = nullptr);
    ~DocumentStore() override;

    // Hands over an edit the UI has already applied to what it shows; gives its sequence.
    qint64 submit(DocumentEdit edit);
    // Asks for a look at the file, as a change seen by the watcher does.
    void checkFile();
    // Blocks until every edit handed over is written (or failed) and every look at the file
    // asked for is done, then delivers their news before returning.
    void waitForWrites();

Q_SIGNALS:
    void news(const kelmo::StoreNews& news);

private:
    void run();
    void deliver(const DiskReport& report);

    DocumentWriter m_writer;
    DataFolderWatcher* m_watcher = nullptr;
    // Handed over and not yet settled by a report, in order (UI thread only).
    QList<DocumentEdit> m_unsettled;
    qint64 m_lastSequence = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<DocumentEdit> m_queue;
    bool m_checkRequested = false;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kelmo
