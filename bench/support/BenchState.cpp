/*
 * Builds application states for benchmarks. Four stub services stand in for the clock,
 * environment, preferences and notifications. The given document is saved into the directory
 * through the repository before the state is constructed, so the state starts from a real file.
 * openTasks reshapes a varied document so that every item is an open task.
 */
#include "support/BenchState.h"

#include "storage/LocalRepository.h"
#include "support/BenchDocuments.h"

#include <cstdlib>

namespace kelmo::bench {

namespace {

// Always answers the same instant in the given zone, so measurements that depend on "today" repeat
// from run to run.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QTimeZone zone) : m_zone(std::move(zone)) {}
    QDateTime now() const override { return QDateTime(QDate(2025, 3, 10), QTime(8, 0), m_zone); }
    Calendar calendar() const override { return Calendar(m_zone); }

private:
    QTimeZone m_zone;
};

class NoEnvironment final : public Environment {
public:
    std::optional<QString> value(const QString&) const override { return std::nullopt; }
};

// Reads find nothing and writes are dropped, so no preference carries over between runs.
class NoPreferences final : public PreferencesStore {
public:
    std::optional<QString> string(const QString&) const override { return std::nullopt; }
    void setString(const QString&, const QString&) override {}
};

// Accepts every request and never calls back, so no reminder scheduling answers arrive while
// measuring.
class SilentNotifications final : public NotificationCenter {
public:
    void getNotificationSettings(std::function<void(AuthorizationStatus)>) override {}
    void requestAuthorization(int, std::function<void(bool, std::optional<QString>)>) override {}
    void removeAllPendingNotificationRequests() override {}
    void removePendingNotificationRequests(const QStringList&) override {}
    void addNotificationRequest(const NotificationRequest&,
                                std::function<void(std::optional<QString>)>) override {}
};

} // namespace

std::unique_ptr<AppState> loadedState(const QString& directory, const DayDocument& document,
                                      const QTimeZone& zone) {
    AppServices services;
    services.clock = std::make_shared<FixedClock>(zone);
    services.environment = std::make_shared<NoEnvironment>();
    services.preferences = std::make_shared<NoPreferences>();
    services.notificationCenter = std::make_shared<SilentNotifications>();
    services.defaultDataDirectory = directory;
    // A failed save aborts rather than letting the benchmark measure a state without the document.
    if (!LocalRepository(directory).save(document))
        std::abort();
    return std::make_unique<AppState>(std::move(services));
}

DayDocument openTasks(int count) {
    DayDocument document = variedDocument(count);
    // Whatever kinds and completions variedDocument chose, every item becomes a task with no
    // completion time, so all of them count as open.
    for (DayItem& item : document.items) {
        item.kind = ItemKind::task;
        item.completedAt.reset();
    }
    return document;
}

} // namespace kelmo::bench
