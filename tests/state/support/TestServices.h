#pragma once

#include "state/AppServices.h"
#include "storage/DayDocument.h"
#include "support/RecordingNotificationCenter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

namespace kelmo::test {

class FixedClock final : public Clock {
public:
    FixedClock(QDateTime now, QTimeZone zone) : moment(std::move(now)), zone(std::move(zone)) {}
    QDateTime now() const override { return moment; }
    Calendar calendar() const override { return Calendar(zone); }
    QDateTime moment;
    QTimeZone zone;
};

// The real clock moved so that it reads `start` when made; it runs on from there.
class RunningClock final : public Clock {
public:
    RunningClock(QDateTime start, QTimeZone zone) : start(std::move(start)), zone(std::move(zone)) {
        elapsed.start();
    }
    QDateTime now() const override { return start.addMSecs(elapsed.elapsed()); }
    Calendar calendar() const override { return Calendar(zone); }
    QDateTime start;
    QTimeZone zone;
    QElapsedTimer elapsed;
};

class MapEnvironment final : public Environment {
public:
    std::optional<QString> value(const QString& name) const override {
        const auto found = variables.constFind(name);
        if (found == variables.constEnd())
            return std::nullopt;
        return *found;
    }
    QHash<QString, QString> variables;
};

class MemoryPreferences final : public PreferencesStore {
public:
    std::optional<QString> string(const QString& key) const override {
        const auto found = values.constFind(key);
        if (found == values.constEnd())
            return std::nullopt;
        return *found;
    }
    void setString(const QString& key, const QString& value) override {
        values.insert(key, value);
        writes << key + QLatin1Char('=') + value;
    }
    QHash<QString, QString> values;
    QStringList writes;
};

// A fresh data directory (KELMO_DATA_DIR) in a temporary folder, a clock fixed at a local time
// in a fixed zone, memory preferences and a recording notification service.
struct StateFixture {
    explicit StateFixture(const QDateTime& localNow = {},
                          const QByteArray& zone = QByteArrayLiteral("America/New_York"));

    QTemporaryDir temporary;
    QString dataDirectory;
    QTimeZone timeZone;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<MapEnvironment> environment = std::make_shared<MapEnvironment>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<RecordingNotificationCenter> center =
        std::make_shared<RecordingNotificationCenter>();

    AppServices services() const;
    QString dataFile() const;
    // The reminder-state folder the services name ("state" beside the data folder), where
    // what a quit could not write is kept.
    QString stateDirectory() const;
    // Writes `document` with the real repository, as an earlier run would have.
    void store(const DayDocument& document) const;
    void storeBytes(const QByteArray& bytes) const;
    QByteArray fileBytes() const;
    // Moves the clock to a local time of the fixture's zone.
    void setLocalNow(const QDateTime& localNow);
};

} // namespace kelmo::test
