#include "state/store/DocumentWriter.h"

namespace kelmo {

DocumentWriter::DocumentWriter(const QString& directory, Status status, FileIdentity identity,
                               IndexedDocument document)
    : m_repository(directory), m_status(status), m_identity(std::move(identity)),
      m_disk(std::move(document)) {}

DocumentWriter DocumentWriter::readable(const QString& directory, StoredDocument stored) {
    const Status status = stored.identity.isMissing() ? Status::absent : Status::present;
    return DocumentWriter(directory, status, stored.identity,
                          IndexedDocument(std::move(stored.document)));
}

DocumentWriter DocumentWriter::unreadable(const QString& directory, QString reason) {
    DocumentWriter writer(directory, Status::unreadable, FileIdentity(), IndexedDocument());
    writer.m_unreadableReason = std::move(reason);
    return writer;
}

DiskReport DocumentWriter::reload() {
    DiskReport report;
    const bool wasUnreadable = m_status == Status::unreadable;
    // Taken before reading: if the file changes while it is read, the next look sees a
    // different identity and reads it again.
    const FileIdentity before = FileIdentity::of(m_repository.fileURL());
    auto loaded = m_repository.loadWithIdentity();
    if (!loaded) {
        m_identity = before;
        const QString reason = loaded.error().errorDescription();
        if (wasUnreadable && reason == m_unreadableReason)
            return report;
        m_status = Status::unreadable;
        m_unreadableReason = reason;
        report.file = DiskReport::File::unreadable;
        report.reason = reason;
        report.document = m_disk;
        return report;
    }

    m_identity = loaded->identity;
    if (m_identity.isMissing()) {
        if (m_status == Status::absent)
            return report;
        // What is shown stays; it is written again at the next change.
        m_status = Status::absent;
        m_removed = true;
        report.file = DiskReport::File::removed;
        report.writableAgain = wasUnreadable;
        return report;
    }

    const bool same = m_status == Status::present && loaded->document == m_disk.document();
    m_status = Status::present;
    m_removed = false;
    if (same)
        return report;
    m_disk = IndexedDocument(std::move(loaded->document));
    report.file = DiskReport::File::changedOutside;
    report.writableAgain = wasUnreadable;
    report.document = m_disk;
    return report;
}

namespace {

// Another program that keeps replacing the file while it is written gets this many tries.
constexpr int attemptsAgainstOutsideWrites = 16;

// What two looks at the file found, the later one counting for what the file is now.
void addFindings(DiskReport& report, DiskReport later) {
    if (later.file != DiskReport::File::unchanged) {
        report.file = later.file;
        report.reason = later.reason;
    }
    report.writableAgain = report.writableAgain || later.writableAgain;
    if (later.document)
        report.document = std::move(later.document);
}

} // namespace

DiskReport DocumentWriter::write(const QList<DocumentEdit>& edits) {
    DiskReport report;
    report.settledThrough = edits.isEmpty() ? 0 : edits.last().sequence;
    for (int attempt = 0;; ++attempt) {
        FileIdentity refreshed;
        if (m_identity.stillDescribes(m_repository.fileURL(), &refreshed))
            m_identity = refreshed;
        else
            addFindings(report, reload());

        if (m_status == Status::unreadable) {
            report.batch = DiskReport::Batch::dropped;
            report.document = m_disk;
            return report;
        }

        IndexedDocument next = m_disk;
        for (const DocumentEdit& edit : edits)
            next.apply(edit);
        // Only over the file the edits were just applied to: one that another program put
        // there meanwhile is read, and the edits applied to it, as after any outside change.
        const auto written = m_repository.writeOver(next.document(), m_identity);
        if (written && !*written && attempt + 1 < attemptsAgainstOutsideWrites) {
            m_identity = FileIdentity();
            continue;
        }
        if (!written || !*written) {
            report.batch = DiskReport::Batch::failed;
            report.reason = written ? QStringLiteral("无法写入数据文件 %1：别的程序一直在替换它")
                                          .arg(m_repository.fileURL())
                                    : written.error().errorDescription();
            report.document = m_disk;
            return report;
        }

        if (m_removed) {
            report.file = DiskReport::File::recreated;
            m_removed = false;
        }
        m_disk = std::move(next);
        m_identity = **written;
        m_status = Status::present;
        report.batch = DiskReport::Batch::written;
        // The document the edits were applied to came from the file just now: what is shown
        // has to be built from what was written.
        if (report.document)
            report.document = m_disk;
        return report;
    }
}

std::optional<DiskReport> DocumentWriter::check() {
    FileIdentity refreshed;
    if (m_identity.stillDescribes(m_repository.fileURL(), &refreshed)) {
        m_identity = refreshed;
        return std::nullopt;
    }
    DiskReport report = reload();
    if (report.file == DiskReport::File::unchanged && !report.writableAgain)
        return std::nullopt;
    return report;
}

} // namespace kelmo
