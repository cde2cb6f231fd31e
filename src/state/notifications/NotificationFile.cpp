/*
 * Reads and writes the notification record kept as "notifications.json" in a state directory. load
 * reads the file with a size limit through RegularFile and decodes it with NotificationJson. If
 * the read or the decode fails, load renames the file aside and returns an empty record together
 * with a sentence for the user. save first makes the folder and then replaces the file atomically,
 * so both steps report failures as a sentence that names the file.
 */
#include "state/notifications/NotificationFile.h"

#include "state/notifications/NotificationJson.h"
#include "storage/AtomicFile.h"
#include "storage/PrivateFolder.h"
#include "storage/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kelmo {

namespace {
// Far beyond any real plan (a thousand requests take about 400 KB); a larger file is not ours
// to read into memory.
constexpr qint64 largestFileBytes = 64 * 1024 * 1024;
} // namespace

NotificationFile::NotificationFile(const QString& stateDirectory)
    : m_path(QDir(stateDirectory).filePath(QStringLiteral("notifications.json"))) {}

NotificationFile::Loaded NotificationFile::load() const {
    const auto bytes = RegularFile::read(m_path, largestFileBytes);
    // A successful read that holds no bytes object gives the default Loaded: an empty record, no
    // set-aside path and no problem.
    if (bytes && !*bytes)
        return {};
    QString reason;
    if (bytes) {
        if (auto record = NotificationJson::decode(**bytes))
            return {std::move(*record), std::nullopt, std::nullopt};
        // A file that reads but does not decode takes the same path as a read error: it is moved
        // aside, so the next load does not meet it again.
        reason = QStringLiteral("内容已损坏");
    } else {
        reason = bytes.error();
    }
    // setAside is tried in every failing case; when the rename fails, setAsidePath stays empty and
    // the message below leaves out the new name.
    Loaded loaded{NotificationRecord{}, setAside(), std::nullopt};
    const QString file = QDir::toNativeSeparators(m_path);
    loaded.problem = loaded.setAsidePath
                         ? QStringLiteral("提醒记录“%1”无法读取（%2），已改名为“%3”保留。"
                                          "如需提醒，请在设置中重新开启通知。")
                               .arg(file, reason, QDir::toNativeSeparators(*loaded.setAsidePath))
                         : QStringLiteral("提醒记录“%1”无法读取（%2）。如需提醒，请在设置中"
                                          "重新开启通知。")
                               .arg(file, reason);
    return loaded;
}

std::expected<void, QString> NotificationFile::save(const NotificationRecord& record) const {
    // Every failure names the file in native separators and adds the step's own reason after it.
    const auto failure = [this](const QString& reason) {
        return std::unexpected(QStringLiteral("提醒记录无法写入“%1”：%2。")
                                   .arg(QDir::toNativeSeparators(m_path), reason));
    };
    // AtomicFile::write needs the folder to exist, so the folder is made first.
    if (const auto made = PrivateFolder::make(QFileInfo(m_path).absolutePath()); !made)
        return failure(QStringLiteral("无法创建所在的文件夹，") + made.error());
    if (const auto written = AtomicFile::write(m_path, NotificationJson::encode(record)); !written)
        return failure(written.error());
    return {};
}

std::optional<QString> NotificationFile::setAside() const {
    // The stamp has one-second resolution, so two set-asides within a second share a base name.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".damaged-") + stamp;
    QString target = base;
    // Suffixes run -2, -3 and so on until a name is free. The isSymLink test is needed because
    // QFileInfo::exists is false for a dangling link, which rename would otherwise replace.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A plain rename: QFile::rename falls back to copying, which would open a pipe or a device.
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

} // namespace kelmo
