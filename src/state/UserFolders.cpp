/*
 * Works out the user's home folder and the application's XDG data, state and config folders from
 * an Environment. The home folder comes from HOME, then the password database, then the root
 * folder, so it is always absolute. Each XDG folder is built from that home folder unless its
 * variable holds an absolute path. The overloads without arguments read the process environment.
 */
#include "state/UserFolders.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kelmo {

namespace {

std::optional<QString> homeFromUserDatabase() {
    // sysconf may report no limit as -1, hence the 16384-byte start.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // On ERANGE the buffer doubles, 16384 → 32768 → … , and stops growing once it reaches 1 MiB.
    // Any other error ends the loop with `found` still null.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return std::nullopt;
    const QString home = QFile::decodeName(found->pw_dir);
    // A relative entry is refused, so this function only returns absolute paths.
    if (!QDir::isAbsolutePath(home))
        return std::nullopt;
    return home;
}

// The variable when it holds an absolute path, else the fallback below the home folder; then
// the application's own folder inside it.
QString xdgApplicationDirectory(const Environment& environment, const QString& variable,
                                const QString& fallbackBelowHome) {
    const std::optional<QString> value = environment.value(variable);
    // A relative value such as XDG_DATA_HOME="data" is ignored and gives <home>/.local/share
    // instead.
    const QString base = value && QDir::isAbsolutePath(*value)
                             ? *value
                             : QDir(homeDirectory(environment)).filePath(fallbackBelowHome);
    // cleanPath removes doubled or trailing separators and "." parts from the joined path.
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral(KELMO_APP_ID)));
}

} // namespace

QString homeDirectory(const Environment& environment) {
    const std::optional<QString> home = environment.value(QStringLiteral("HOME"));
    if (home && QDir::isAbsolutePath(*home))
        return QDir::cleanPath(*home);
    // The root folder is the last resort, so the result is never empty.
    return homeFromUserDatabase().value_or(QDir::rootPath());
}

QString defaultDataDirectory(const Environment& environment) {
    return xdgApplicationDirectory(environment, QStringLiteral("XDG_DATA_HOME"),
                                   QStringLiteral(".local/share"));
}

QString defaultStateDirectory(const Environment& environment) {
    return xdgApplicationDirectory(environment, QStringLiteral("XDG_STATE_HOME"),
                                   QStringLiteral(".local/state"));
}

QString defaultConfigDirectory(const Environment& environment) {
    return xdgApplicationDirectory(environment, QStringLiteral("XDG_CONFIG_HOME"),
                                   QStringLiteral(".config"));
}

QString defaultDataDirectory() {
    return defaultDataDirectory(*processEnvironment());
}

QString defaultStateDirectory() {
    return defaultStateDirectory(*processEnvironment());
}

QString defaultConfigDirectory() {
    return defaultConfigDirectory(*processEnvironment());
}

} // namespace kelmo
