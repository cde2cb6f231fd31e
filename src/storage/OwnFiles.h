#pragma once

#include <QString>
#include <optional>
#include <sys/stat.h>

namespace kelmo::OwnFiles {

// Why a folder or file of the application must not be used as the user's own: another account
// owns it, or an account other than the user may write to it (its group or everyone), so that
// another account could change the user's dates or plant what the application then trusts.
// Nothing when it belongs to the user and only the user may write to it. `what` names it in
// the message ("数据文件夹", "数据文件"); the message names the fix, as ssh does for its folder.
std::optional<QString> refusal(const struct stat& info, const QString& path, const QString& what);

// The same for what is at `path` (links followed); nothing when nothing is there.
std::optional<QString> refusal(const QString& path, const QString& what);

// `path` as one word of a shell command, quoted only where it needs to be.
QString shellWord(const QString& path);

} // namespace kelmo::OwnFiles
