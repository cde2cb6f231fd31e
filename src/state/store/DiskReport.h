#pragma once

#include "state/store/IndexedDocument.h"

#include <QString>
#include <optional>

namespace kelmo {

// What the writer found and did, sent to the UI thread after each batch of edits and after
// each check of the file that found something.
struct DiskReport {
    // What happened to the file, as far as anyone other than the writer is concerned.
    enum class File {
        unchanged,
        // Changed by someone else and read again.
        changedOutside,
        // Gone; what is shown stays and is written again at the next change.
        removed,
        // Written again after it was removed.
        recreated,
        // No longer loads: nothing is written until it does.
        unreadable,
    };
    enum class Batch { none, written, failed, dropped };

    File file = File::unchanged;
    // The file loads again (or is gone) after it could not be read: writing may resume.
    bool writableAgain = false;
    Batch batch = Batch::none;
    // Edits up to this sequence number are done with: written, failed or dropped.
    qint64 settledThrough = 0;
    // The document on disk after this report, when what is shown has to be built from it
    // again (the file changed, or edits were not written); otherwise what is shown already
    // is the document on disk plus the edits not yet settled.
    std::optional<IndexedDocument> document;
    // Why the batch failed or the file cannot be read.
    QString reason;
};

} // namespace kelmo
