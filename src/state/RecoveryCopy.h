#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <expected>

// Changes that could not reach the data file when the application ended (a full disk, a file
// that no longer loaded) are kept in the reminder-state folder as a whole data file, for the
// user to look at: never merged by themselves, and told of once at the next start.
namespace kelmo::RecoveryCopy {

// Writes `bytes` to a new file in `stateDirectory` (made private if missing), readable and
// writable by its owner only, whole or not at all, and records it for the next start. Gives
// its path, or why it could not be written, in Chinese.
std::expected<QString, QString> keep(const QString& stateDirectory, const QByteArray& bytes,
                                     const QDateTime& now);

// The copies kept since the last start that have not been told of yet; told of once, they are
// not given again (the copies stay where they are).
QStringList takeUntold(const QString& stateDirectory);

} // namespace kelmo::RecoveryCopy
