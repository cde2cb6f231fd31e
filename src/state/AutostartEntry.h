#pragma once

#include "state/Environment.h"

#include <QByteArray>
#include <QString>
#include <expected>
#include <memory>
#include <optional>

namespace kelmo {

// The desktop entry that starts the application in the background when the user logs in:
// "<application identifier>.desktop" in the user's autostart folder.
class AutostartEntry {
public:
    // The option the entry starts the application with.
    static constexpr char backgroundOption[] = "--background";

    // `path` is the entry's file, `executable` the program it is to start.
    AutostartEntry(QString path, QString executable);

    // In $XDG_CONFIG_HOME/autostart (else ~/.config/autostart), starting `executable`.
    static std::shared_ptr<AutostartEntry> forUser(const Environment& environment,
                                                   QString executable);

    const QString& path() const { return m_path; }
    const QString& executable() const { return m_executable; }

    // Whether an entry is there and not turned off (Hidden=true, as desktops' start-up panels
    // write to turn one off).
    bool isOn() const;
    // Writes the entry for the executable, private to the user. Fails with a description when
    // the executable is not an existing program or the file cannot be written.
    std::expected<void, QString> install() const;
    // Removes the entry; no entry is no failure.
    std::expected<void, QString> remove() const;
    // At start-up: an entry that is on but starts another program (this one moved, or an older
    // one wrote it) is written anew for this one. A failure is left for the next start; until
    // then TryExec keeps a session from starting a program that is gone.
    void refresh() const;

    // The entry's text for `executable`, or nothing when its path cannot be written in one
    // that every desktop reads alike (control characters, a percent sign).
    static std::optional<QByteArray> contents(const QString& executable);

private:
    bool executableRuns() const;

    QString m_path;
    QString m_executable;
};

} // namespace kelmo
