#pragma once

#include "storage/DataFolderLock.h"
#include "storage/DayDocument.h"
#include "storage/FileIdentity.h"
#include "storage/RepositoryError.h"

#include <QString>
#include <expected>
#include <memory>
#include <optional>

namespace kelmo {

// A document as read from the file, with the identity of the file it was read from (for a
// missing file, the identity of nothing there).
struct StoredDocument {
    DayDocument document;
    FileIdentity identity;
};

// Reads and rewrites "data.json" in one directory. Keeps no cache and no open file; once it has
// written, it holds the directory's lock (DataFolderLock) so that no other process writes there.
class LocalRepository {
public:
    explicit LocalRepository(const QString& directory);

    // The data directory joined with "data.json".
    const QString& fileURL() const { return m_fileURL; }

    // A missing file gives the empty document; anything else that is wrong is an error and
    // the file is left as it was, a folder or file that another account owns or may write to
    // included.
    std::expected<DayDocument, RepositoryError> load() const;
    // The same, telling which file the document came from.
    std::expected<StoredDocument, RepositoryError> loadWithIdentity() const;
    // Validates, encodes, creates the directory if needed and replaces the file atomically.
    // Refuses to write into a directory that another process holds, or that another account
    // owns or may write to. On failure the previous file is left exactly as it was.
    std::expected<void, RepositoryError> save(const DayDocument& document) const;
    // save() for a document whose items are known to be valid and unique (checked one by one
    // as they changed): the whole document is not validated again. Gives the identity of the
    // new file.
    std::expected<FileIdentity, RepositoryError> write(const DayDocument& document) const;
    // write(), only over the file `basis` describes (for a missing file: while there is still
    // none). Nothing, and nothing written, when another program's file came in the way since:
    // that file is left as it is, to be read and built on.
    std::expected<std::optional<FileIdentity>, RepositoryError>
    writeOver(const DayDocument& document, const FileIdentity& basis) const;

    // Whether the document may be stored: the first item that fails names the fault, its id
    // being a repeat of an earlier one before its own rules.
    static std::expected<void, RepositoryError> validate(const DayDocument& document);

private:
    // Refuses a folder or file that is not the user's alone (OwnFiles).
    std::expected<void, RepositoryError> refusal() const;
    std::expected<std::optional<FileIdentity>, RepositoryError>
    writeFile(const DayDocument& document, const FileIdentity* basis) const;

    QString m_fileURL;
    std::shared_ptr<DataFolderLock> m_lock;
};

} // namespace kelmo
