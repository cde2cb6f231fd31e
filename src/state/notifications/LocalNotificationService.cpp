#include "state/notifications/LocalNotificationService.h"

namespace kelmo {

namespace {
// Placeholder until the real service lands: nothing is authorised, nothing is delivered.
class UnavailableNotificationService final : public NotificationCenter {
public:
    void getNotificationSettings(std::function<void(AuthorizationStatus)> answer) override {
        answer(AuthorizationStatus::notDetermined);
    }
    void requestAuthorization(int, std::function<void(bool, std::optional<QString>)> answer) override {
        answer(false, QStringLiteral("通知服务不可用"));
    }
    void removeAllPendingNotificationRequests() override {}
    void removePendingNotificationRequests(const QStringList&) override {}
    void addNotificationRequest(const NotificationRequest&,
                                std::function<void(std::optional<QString>)> answer) override {
        answer(QStringLiteral("通知服务不可用"));
    }
};
} // namespace

std::shared_ptr<NotificationCenter> makeLocalNotificationService(const QString&) {
    return std::make_shared<UnavailableNotificationService>();
}

} // namespace kelmo
