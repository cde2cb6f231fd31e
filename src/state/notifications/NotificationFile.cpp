#include "state/notifications/NotificationFile.h"

#include "state/notifications/NotificationJson.h"
#include "storage/AtomicFile.h"
#include "storage/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelmo {

namespace {
// Far beyond any real plan (a thousand requests take about 400 KB); a larger file is not ours
// to read into memory.
constexpr qint64 largestFileBytes = 64 * 1024 * 1024;
} // namespace

NotificationFile::NotificationFile(const QString& stateDirectory)
    : m_path(QDir(stateDirectory).filePath(QStringLiteral("notifications.json"))) {}

NotificationFile::Loaded NotificationFile::load() const {
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return {};
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= largestFileBytes) {
        if (auto record = NotificationJson::decode(file.readAll()))
            return {std::move(*record), std::nullopt};
    }
    file.close();
    return {NotificationRecord{}, setAside()};
}

std::expected<void, QString> NotificationFile::save(const NotificationRecord& record) const {
    const auto failure = [this](const QString& reason) {
        return std::unexpected(QStringLiteral("提醒记录无法写入“%1”：%2。")
                                   .arg(QDir::toNativeSeparators(m_path), reason));
    };
    if (const auto made = PrivateFolder::make(QFileInfo(m_path).absolutePath()); !made)
        return failure(QStringLiteral("无法创建所在的文件夹，") + made.error());
    if (const auto written = AtomicFile::write(m_path, NotificationJson::encode(record)); !written)
        return failure(written.error());
    return {};
}

std::optional<QString> NotificationFile::setAside() const {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".damaged-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_path, target))
        return std::nullopt;
    return target;
}

} // namespace kelmo
