#include "storage/LocalRepository.h"

#include "storage/AtomicFile.h"
#include "storage/DocumentCodec.h"
#include "storage/OwnFiles.h"
#include "storage/PrivateFolder.h"
#include "storage/RegularFile.h"
#include "storage/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace kelmo {

namespace {

const QString fileName = QStringLiteral("data.json");
// Far beyond any real collection of items (100 000 items take about 80 MB); reading such a file
// whole could exhaust memory.
constexpr qint64 maxFileSize = qint64(1) << 30;

// JSON has no spelling for infinities or NaN: writing one would leave a file that can no longer
// be read.
std::expected<void, RepositoryError> checkTimestamps(const DayDocument& document) {
    for (qsizetype i = 0; i < document.items.size(); ++i) {
        const DayItem& item = document.items[i];
        const bool finite = std::isfinite(item.createdAt) && std::isfinite(item.updatedAt) &&
                            (!item.completedAt || std::isfinite(*item.completedAt));
        if (!finite) {
            return std::unexpected(RepositoryError::platform(
                QStringLiteral("第 %1 条记录的时间不是有效的数值，无法写入数据文件").arg(i + 1)));
        }
    }
    return {};
}

std::expected<void, RepositoryError> makeDirectory(const QString& directory) {
    if (const auto made = PrivateFolder::make(directory); !made) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法创建数据文件夹 %1：%2").arg(directory, made.error())));
    }
    return {};
}

} // namespace

LocalRepository::LocalRepository(const QString& directory)
    : m_fileURL(QDir(directory).filePath(fileName)),
      m_lock(std::make_shared<DataFolderLock>(QFileInfo(m_fileURL).absolutePath())) {}

std::expected<DayDocument, RepositoryError> LocalRepository::load() const {
    auto stored = loadWithIdentity();
    if (!stored)
        return std::unexpected(stored.error());
    return std::move(stored->document);
}

std::expected<StoredDocument, RepositoryError> LocalRepository::loadWithIdentity() const {
    // Taken before reading: should the file change while it is read, the identity differs
    // from the next look at it, which then reads it again.
    const FileIdentity identity = FileIdentity::of(m_fileURL);
    if (const auto refused = refusal(); !refused)
        return std::unexpected(refused.error());
    // Only "nothing there" counts as missing; a link that loops, a folder or anything else that
    // is not a regular file is an error, so that a file that cannot be read is never taken for
    // an empty one.
    const auto bytes = RegularFile::read(m_fileURL, maxFileSize);
    if (!bytes) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法读取数据文件 %1：%2").arg(m_fileURL, bytes.error())));
    }
    if (!*bytes)
        return StoredDocument{DayDocument{}, identity};
    auto document = DocumentCodec::decode(**bytes);
    if (!document)
        return std::unexpected(RepositoryError::platform(document.error()));
    const auto valid = validate(*document);
    if (!valid)
        return std::unexpected(valid.error());
    return StoredDocument{std::move(*document), identity.describing(**bytes)};
}

std::expected<void, RepositoryError> LocalRepository::save(const DayDocument& document) const {
    if (const auto valid = validate(document); !valid)
        return valid;
    if (const auto written = write(document); !written)
        return std::unexpected(written.error());
    return {};
}

std::expected<FileIdentity, RepositoryError>
LocalRepository::write(const DayDocument& document) const {
    auto written = writeFile(document, nullptr);
    if (!written)
        return std::unexpected(written.error());
    return **written;
}

std::expected<std::optional<FileIdentity>, RepositoryError>
LocalRepository::writeOver(const DayDocument& document, const FileIdentity& basis) const {
    return writeFile(document, &basis);
}

std::expected<std::optional<FileIdentity>, RepositoryError>
LocalRepository::writeFile(const DayDocument& document, const FileIdentity* basis) const {
    if (const auto finite = checkTimestamps(document); !finite)
        return std::unexpected(finite.error());

    const QByteArray bytes = DocumentCodec::encode(document);
    if (const auto made = makeDirectory(m_lock->folder()); !made)
        return std::unexpected(made.error());
    if (const auto refused = refusal(); !refused)
        return std::unexpected(refused.error());
    // A folder that did not exist when this process started is taken as it is created; one
    // that another instance took meanwhile is not written.
    switch (m_lock->take()) {
    case DataFolderLock::State::busy:
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法写入数据文件 %1：另一个栖页正在使用这个数据文件夹")
                .arg(m_fileURL)));
    case DataFolderLock::State::unsafe:
    case DataFolderLock::State::foreign:
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法写入数据文件 %1：%2").arg(m_fileURL, m_lock->problem())));
    case DataFolderLock::State::owned:
    case DataFolderLock::State::missing:
    case DataFolderLock::State::unsupported:
        break;
    }
    FileIdentity identity;
    std::expected<AtomicFile::Replacement, QString> written = AtomicFile::Replacement::written;
    if (basis) {
        written = AtomicFile::replaceIfStill(m_fileURL, bytes, *basis, &identity);
    } else if (const auto plain = AtomicFile::write(m_fileURL, bytes, &identity); !plain) {
        written = std::unexpected(plain.error());
    }
    if (!written) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法写入数据文件 %1：%2").arg(m_fileURL, written.error())));
    }
    if (*written == AtomicFile::Replacement::changedOutside)
        return std::optional<FileIdentity>();
    return std::optional(identity);
}

std::expected<void, RepositoryError> LocalRepository::refusal() const {
    // Another account that owns the folder or the file, or may write to them, could change
    // the user's dates under the application's eyes.
    const QString folder = m_lock->folder();
    std::optional<QString> refused = OwnFiles::refusal(folder, QStringLiteral("数据文件夹"));
    if (!refused)
        refused = OwnFiles::refusal(m_fileURL, QStringLiteral("数据文件"));
    if (refused)
        return std::unexpected(RepositoryError::platform(*refused));
    return {};
}

std::expected<void, RepositoryError> LocalRepository::validate(const DayDocument& document) {
    if (document.schema != 1)
        return std::unexpected(RepositoryError::invalidSchema(document.schema));
    const Calendar calendar = Calendar::current();
    QSet<QUuid> seen;
    seen.reserve(document.items.size());
    for (const DayItem& item : document.items) {
        const qsizetype before = seen.size();
        seen.insert(item.id);
        if (seen.size() == before)
            return std::unexpected(RepositoryError::duplicateID(item.id));
        if (const auto valid = DayLogic::validate(item, calendar); !valid)
            return std::unexpected(RepositoryError::validation(valid.error()));
    }
    return {};
}

} // namespace kelmo
