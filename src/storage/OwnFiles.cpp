/*
 * Decides whether a path may be used as the user's own, judging by its owner and by its group and
 * world write bits, and phrases any refusal. The path-taking refusal stats the path and defers to
 * the stat-taking one. That one names a foreign owner through accountName() and builds the
 * suggested shell command with shellWord().
 */
#include "storage/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kelmo::OwnFiles {

namespace {

QString accountName(uid_t uid) {
    // sysconf may give -1 when there is no limit, hence the 16384-byte fallback.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return QStringLiteral("%1，UID %2").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    // When the account cannot be looked up, only the number is shown.
    return QStringLiteral("UID %1").arg(uid);
}

} // namespace

QString shellWord(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./,:+@%=-]+$"));
    const QString native = QDir::toNativeSeparators(path);
    if (plain.match(native).hasMatch())
        return native;
    QString quoted = native;
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> refusal(const struct stat& info, const QString& path, const QString& what) {
    const QString shown = QDir::toNativeSeparators(path);
    const QString word = shellWord(path);
    // Ownership is checked before write bits, so a foreign path always gets the ownership message.
    if (info.st_uid != ::geteuid()) {
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 %2 属于另一个帐户（%3），栖页不使用别人的文件夹。"
                                  "请换用一个你自己建的文件夹（例如 mkdir -m 700 新文件夹）。")
                .arg(what, shown, accountName(info.st_uid));
        return QStringLiteral("%1 %2 属于另一个帐户（%3），栖页不使用它。请先确认其中的内容，"
                              "再以你自己的帐户复制一份换掉它：cp %4 %4.new && mv %4.new %4")
            .arg(what, shown, accountName(info.st_uid), word);
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 %2 其他帐户也能写入，栖页不使用它。"
                              "请先运行 chmod go-w %3 再打开栖页。")
            .arg(what, shown, word);
    return std::nullopt;
}

std::optional<QString> refusal(const QString& path, const QString& what) {
    struct stat info {};
    // A failed stat, such as for a missing path, gives no refusal.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return refusal(info, path, what);
}

} // namespace kelmo::OwnFiles
