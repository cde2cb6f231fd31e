#pragma once

#include "state/store/DiskReport.h"
#include "state/store/DocumentEdit.h"
#include "state/store/IndexedDocument.h"
#include "storage/FileIdentity.h"
#include "storage/LocalRepository.h"

#include <QList>
#include <optional>

namespace kelmo {

// Keeps the data file and the document it holds in step: writes batches of edits and notices
// changes made by anyone else. Knows the identity of the file as last read or written, and
// checks it before every write, so that nothing written elsewhere is overwritten unseen: when
// the file changed, the edits are applied to what it holds now. A file that no longer loads
// is never written. Not thread-safe; the store runs it on a thread of its own.
class DocumentWriter {
public:
    // What start-up found: a document and the identity of the file it came from (missing
    // when there was none), or a file that could not be read. The identity of that one is
    // not known: the first look reads it again, and says nothing if it still fails alike.
    static DocumentWriter readable(const QString& directory, StoredDocument stored);
    static DocumentWriter unreadable(const QString& directory, QString reason);

    // Applies the edits to the document on disk and writes the result.
    DiskReport write(const QList<DocumentEdit>& edits);
    // Looks at the file; a report when anything changed.
    std::optional<DiskReport> check();

    const IndexedDocument& onDisk() const { return m_disk; }

private:
    enum class Status { present, absent, unreadable };

    DocumentWriter(const QString& directory, Status status, FileIdentity identity,
                   IndexedDocument document);
    // Reads the file again after its identity changed; says what became of it.
    DiskReport reload();

    LocalRepository m_repository;
    Status m_status;
    FileIdentity m_identity;
    IndexedDocument m_disk;
    // Removed by someone else: the next write recreates it, and says so.
    bool m_removed = false;
    QString m_unreadableReason;
};

} // namespace kelmo
