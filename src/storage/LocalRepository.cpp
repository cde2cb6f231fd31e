#include "storage/LocalRepository.h"

#include "storage/AtOnce.h"
#include "storage/AtomicFile.h"
#include "storage/DocumentCodec.h"
#include "storage/PrivateFolder.h"
#include "storage/RegularFile.h"
#include "storage/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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

// Below this many items per thread, checking them on one thread is as quick.
constexpr qsizetype minItemsPerPart = 2048;

// Which of `shares` shares an id falls in, from all of its bits: ids need not be random (a file
// made by a script may number them).
uint shareOf(const QUuid& id, uint shares) {
    const quint64 high = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | id.data3;
    quint64 low = 0;
    std::memcpy(&low, id.data4, sizeof low);
    return uint((((high ^ low) * 0x9E3779B97F4A7C15ull) >> 32) % shares);
}

// The position of the first item whose id an earlier item has, or the count when there is none,
// looking only at the ids of one share of `shares`: a share per thread.
qsizetype firstRepeatedId(const QList<DayItem>& items, uint share, uint shares) {
    QSet<QUuid> seen;
    seen.reserve(items.size() / shares + 16);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QUuid& id = items[i].id;
        if (shareOf(id, shares) != share)
            continue;
        const qsizetype before = seen.size();
        seen.insert(id);
        if (seen.size() == before)
            return i;
    }
    return items.size();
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
    return loadWithIdentity(ItemSplit::forThisMachine());
}

std::expected<StoredDocument, RepositoryError>
LocalRepository::loadWithIdentity(ItemSplit split) const {
    // Taken before reading: should the file change while it is read, the identity differs
    // from the next look at it, which then reads it again.
    const FileIdentity identity = FileIdentity::of(m_fileURL);
    // Only "nothing there" counts as missing; a link that loops, a folder or anything else that
    // is not a regular file is an error, so that a file that cannot be read is never taken for
    // an empty one.
    const auto bytes = RegularFile::read(m_fileURL, maxFileSize, split.parts);
    if (!bytes) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法读取数据文件 %1：%2").arg(m_fileURL, bytes.error())));
    }
    if (!*bytes)
        return StoredDocument{DayDocument{}, identity};
    auto document = DocumentCodec::decode(**bytes, split);
    if (!document)
        return std::unexpected(RepositoryError::platform(document.error()));
    const auto valid = validate(*document, split.parts);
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
    if (const auto finite = checkTimestamps(document); !finite)
        return std::unexpected(finite.error());

    const QByteArray bytes = DocumentCodec::encode(document);
    if (const auto made = makeDirectory(m_lock->folder()); !made)
        return std::unexpected(made.error());
    // A folder that did not exist when this process started is taken as it is created; one
    // that another instance took meanwhile is not written.
    if (m_lock->take() == DataFolderLock::State::busy) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法写入数据文件 %1：另一个栖页正在使用这个数据文件夹")
                .arg(m_fileURL)));
    }
    FileIdentity identity;
    if (const auto written = AtomicFile::write(m_fileURL, bytes, &identity); !written) {
        return std::unexpected(RepositoryError::platform(
            QStringLiteral("无法写入数据文件 %1：%2").arg(m_fileURL, written.error())));
    }
    return identity;
}

std::expected<void, RepositoryError> LocalRepository::validate(const DayDocument& document) {
    return validate(document, hardwareThreads());
}

std::expected<void, RepositoryError> LocalRepository::validate(const DayDocument& document,
                                                               int threads) {
    if (document.schema != 1)
        return std::unexpected(RepositoryError::invalidSchema(document.schema));
    const Calendar calendar = Calendar::current();
    const QList<DayItem>& items = document.items;
    const int parts =
        int(std::clamp<qsizetype>(items.size() / minItemsPerPart, 1, std::max(threads, 1)));

    // A long list is checked at once on several threads (a short one on this thread alone),
    // each for the rules of its share of the items and for repeats among its share of the ids.
    // The verdict is the one of checking the items in order: the first item that fails, its id
    // being a repeat before its rules.
    const qsizetype count = items.size();
    std::vector<qsizetype> firstRepeats(static_cast<size_t>(parts), count);
    struct Fault {
        qsizetype at;
        DayLogic::ValidationError error;
    };
    std::vector<std::optional<Fault>> firstInvalid(static_cast<size_t>(parts));
    runAtOnce(parts, [&](int k) {
        firstRepeats[size_t(k)] = firstRepeatedId(items, uint(k), uint(parts));
        const Calendar own = calendar;
        for (qsizetype i = count * k / parts, to = count * (k + 1) / parts; i < to; ++i) {
            if (const auto valid = DayLogic::validate(items[i], own); !valid) {
                firstInvalid[size_t(k)] = Fault{i, valid.error()};
                return;
            }
        }
    });
    const qsizetype firstRepeat = *std::min_element(firstRepeats.begin(), firstRepeats.end());
    const auto invalid = std::find_if(firstInvalid.begin(), firstInvalid.end(),
                                      [](const auto& found) { return found.has_value(); });
    if (firstRepeat < count && (invalid == firstInvalid.end() || firstRepeat <= (*invalid)->at))
        return std::unexpected(RepositoryError::duplicateID(items[firstRepeat].id));
    if (invalid != firstInvalid.end())
        return std::unexpected(RepositoryError::validation((*invalid)->error));
    return {};
}

} // namespace kelmo
