#pragma once

#include <QString>
#include <optional>

namespace kelmo {

class Environment;

// The files 栖页 keeps for itself: the data file (and what sits beside it under its name), the
// reminder-state folder and the settings folder. A file the user names for something else, such
// as an export, must never be one of them, however the path reaches it (a symbolic link, a hard
// link, "data/../data/./data.json"): files are compared by device and inode, and a file not
// there yet by the folder it would be made in and its name.
struct ApplicationFiles {
    QString dataDirectory;
    // Every file in these two belongs to the application; either may be empty (unknown).
    QString stateDirectory;
    QString configDirectory;

    // The folders this process uses, from the environment as the application reads it.
    static ApplicationFiles of(const QString& dataDirectory, const Environment& environment);

    // Why writing to `target` is refused, in Chinese, or nothing when it may be written.
    std::optional<QString> refusalToWrite(const QString& target) const;
};

} // namespace kelmo
