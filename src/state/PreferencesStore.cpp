#include "state/PreferencesStore.h"

#include "state/UserFolders.h"
#include "storage/PrivateFolder.h"
#include "storage/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo {

namespace {

// A few keys of text; anything larger is not a file this application wrote.
constexpr qint64 largestFile = 1 << 20;

// Creates the file empty and private before QSettings first writes it: QSettings creates files
// and folders as the umask allows, and keeps the mode of a file that is already there.
void createPrivately(const QString& path) {
    if (!PrivateFolder::make(QFileInfo(path).absolutePath()))
        return; // QSettings finds the same fault and leaves the preference unsaved.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
}

class SettingsPreferencesStore final : public PreferencesStore {
public:
    explicit SettingsPreferencesStore(const QString& path) : m_path(path) {
        // QSettings opens the file without a second thought: a named pipe there would stall the
        // start for good, a link to /dev/zero would fill the memory.
        if (fileIsSound())
            m_settings = std::make_unique<QSettings>(m_path, QSettings::NativeFormat);
    }

    std::optional<QString> string(const QString& key) const override {
        const QVariant value = m_settings ? m_settings->value(key) : m_unsaved.value(key);
        // Only a text counts; a list or anything else under the key is as good as nothing.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }

    void setString(const QString& key, const QString& value) override {
        if (m_settings && !fileIsSound()) {
            for (const QString& stored : m_settings->allKeys())
                m_unsaved.insert(stored, m_settings->value(stored));
            m_settings.reset();
        }
        if (!m_settings) {
            // Kept for this run only; the file that is there stays as it is.
            m_unsaved.insert(key, value);
            return;
        }
        if (!QFileInfo::exists(m_path))
            createPrivately(m_path);
        m_settings->setValue(key, value);
        // Written at once so that a crash or a second reader never sees the old choice.
        m_settings->sync();
    }

    std::optional<QString> problem() const override { return m_problem; }

private:
    // Looks at the file again, since each write reads it first.
    bool fileIsSound() {
        const auto checked = RegularFile::check(m_path, largestFile);
        if (checked)
            return true;
        m_problem = QStringLiteral("偏好设置文件 %1 无法读取：%2。这次运行使用默认设置，"
                                   "也不会改动这个文件。")
                        .arg(QDir::toNativeSeparators(m_path), checked.error());
        return false;
    }

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_unsaved;
    std::optional<QString> m_problem;
};

} // namespace

std::shared_ptr<PreferencesStore> settingsPreferencesStore(const QString& path) {
    return std::make_shared<SettingsPreferencesStore>(path);
}

std::shared_ptr<PreferencesStore> settingsPreferencesStore() {
    return settingsPreferencesStore(
        QDir(defaultConfigDirectory()).filePath(QStringLiteral("kelmo.conf")));
}

} // namespace kelmo
