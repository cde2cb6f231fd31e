#include "state/AutostartEntry.h"

#include "state/UserFolders.h"
#include "storage/AtomicFile.h"
#include "storage/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelmo {

namespace {

// A value of the desktop entry's string type: a backslash written twice, and the escapes for
// a leading space, tabs and line ends (refused earlier, so only the backslash matters).
QString escapedString(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

// One argument of the Exec key, always quoted: inside the quotes ", `, $ and \ are escaped
// with a backslash.
QString quotedArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Control characters have no place in a line of the entry. A percent sign would have to be
// doubled in Exec, and GLib-based sessions then look for the program under the doubled name
// and start nothing, so such a path is not written either.
bool expressible(const QString& path) {
    return !path.isEmpty() && std::none_of(path.begin(), path.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'%';
    });
}

} // namespace

AutostartEntry::AutostartEntry(QString path, QString executable)
    : m_path(std::move(path)), m_executable(std::move(executable)) {}

std::shared_ptr<AutostartEntry> AutostartEntry::forUser(const Environment& environment,
                                                        QString executable) {
    const std::optional<QString> config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    QString base;
    if (config && QDir::isAbsolutePath(*config)) {
        base = *config;
    } else {
        base = QDir(homeDirectory(environment)).filePath(QStringLiteral(".config"));
    }
    const QString path =
        QDir::cleanPath(QDir(base).filePath(QStringLiteral("autostart/" KELMO_APP_ID ".desktop")));
    return std::make_shared<AutostartEntry>(path, std::move(executable));
}

std::optional<QByteArray> AutostartEntry::contents(const QString& executable) {
    if (!expressible(executable))
        return std::nullopt;
    const QString exec = escapedString(quotedArgument(executable)) + QLatin1Char(' ') +
                         QLatin1String(backgroundOption);
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.4\n"
                                        "Name=栖页\n"
                                        "Comment=登录后在后台运行，按时送出提醒\n"
                                        "Icon=" KELMO_APP_ID "\n"
                                        "TryExec=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "StartupNotify=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapedString(executable), exec);
    return text.toUtf8();
}

bool AutostartEntry::isOn() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry is a few hundred bytes; anything far larger is not one to read.
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray& line : text.split('\n'))
        if (line.trimmed() == "Hidden=true")
            return false;
    return true;
}

bool AutostartEntry::executableRuns() const {
    const QFileInfo info(m_executable);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

std::expected<void, QString> AutostartEntry::install() const {
    if (!executableRuns())
        return std::unexpected(QStringLiteral("找不到栖页的程序文件"));
    const std::optional<QByteArray> text = contents(m_executable);
    if (!text)
        return std::unexpected(QStringLiteral("栖页所在的路径含有启动项无法表示的字符"));
    const QString directory = QFileInfo(m_path).absolutePath();
    // Another account that could write into the folder could plant an entry that runs as the
    // user at login.
    if (const auto made = PrivateFolder::make(directory); !made)
        return std::unexpected(
            QStringLiteral("无法创建文件夹 %1：%2").arg(directory, made.error()));
    const bool existed = QFileInfo::exists(m_path);
    if (auto written = AtomicFile::write(m_path, *text); !written)
        return std::unexpected(written.error());
    if (!existed)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

std::expected<void, QString> AutostartEntry::remove() const {
    QFile file(m_path);
    if (!QFileInfo(m_path).isSymLink() && !file.exists())
        return {};
    if (!file.remove())
        return std::unexpected(QStringLiteral("无法删除 %1：%2").arg(m_path, file.errorString()));
    return {};
}

void AutostartEntry::refresh() const {
    if (!isOn() || !executableRuns())
        return;
    const std::optional<QByteArray> wanted = contents(m_executable);
    QFile file(m_path);
    if (!wanted || (file.open(QIODevice::ReadOnly) && file.read(64 * 1024) == *wanted))
        return;
    file.close();
    (void)install();
}

} // namespace kelmo
