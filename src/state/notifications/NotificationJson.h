#pragma once

#include "state/notifications/NotificationRecord.h"

#include <QByteArray>
#include <optional>

namespace kelmo::NotificationJson {

// The service's file: a UTF-8 JSON object with "authorization", "delivering", "pending" and
// "schema" (1), and "shown" when any notification was shown, pretty-printed with member names
// sorted.
QByteArray encode(const NotificationRecord& record);
// Nothing when the text is not such an object or any request in it is malformed.
std::optional<NotificationRecord> decode(const QByteArray& text);

} // namespace kelmo::NotificationJson
