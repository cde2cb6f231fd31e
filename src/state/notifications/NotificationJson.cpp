/*
 * Converts a NotificationRecord to and from JSON text. Requests are written and read by one pair
 * of helpers, so pending, delivering and shown all store the same request form. Decoding is strict
 * for the schema, the authorization and the two request lists: one bad value there rejects the
 * whole record. Shown entries are checked one by one, and a bad entry is simply skipped.
 */
#include "state/notifications/NotificationJson.h"

#include "state/notifications/TriggerMoment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <utility>

namespace kelmo::NotificationJson {

namespace {

// decode rejects any other value, including a missing or fractional one.
constexpr int schemaVersion = 1;

// One table serves both directions, so each stored name must stay exactly as written or older
// files stop decoding.
constexpr std::array<std::pair<AuthorizationStatus, const char*>, 5> statusNames{{
    {AuthorizationStatus::notDetermined, "notDetermined"},
    {AuthorizationStatus::denied, "denied"},
    {AuthorizationStatus::authorized, "authorized"},
    {AuthorizationStatus::provisional, "provisional"},
    {AuthorizationStatus::ephemeral, "ephemeral"},
}};

// A status missing from the table is written as notDetermined.
QString statusName(AuthorizationStatus status) {
    for (const auto& [value, name] : statusNames)
        if (value == status)
            return QString::fromLatin1(name);
    return QStringLiteral("notDetermined");
}

// A name matching no entry gives nothing, which makes decode reject the record.
std::optional<AuthorizationStatus> statusFromName(const QJsonValue& value) {
    for (const auto& [status, name] : statusNames)
        if (value.toString() == QLatin1String(name))
            return status;
    return std::nullopt;
}

QJsonObject encodeRequest(const NotificationRequest& request) {
    const auto& t = request.trigger;
    return QJsonObject{
        {"identifier", request.identifier},
        {"title", request.title},
        {"body", request.body},
        {"defaultSound", request.defaultSound},
        {"userInfo", QJsonObject::fromVariantMap(request.userInfo)},
        {"trigger", QJsonObject{{"year", t.year},
                                {"month", t.month},
                                {"day", t.day},
                                {"hour", t.hour},
                                {"minute", t.minute}}},
        {"repeats", request.repeats},
    };
}

// JSON numbers arrive as doubles. This accepts only whole values no larger than 1e15 in magnitude,
// so the cast to qint64 is exact: 7.0 gives 7, while 7.5 or the string "7" give nothing.
std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || std::abs(number) > 1e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<TriggerComponents> decodeTrigger(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto year = integer(object["year"]);
    const auto month = integer(object["month"]);
    const auto day = integer(object["day"]);
    const auto hour = integer(object["hour"]);
    const auto minute = integer(object["minute"]);
    // Hour and minute are range-checked here before being narrowed to int. Year, month and day are
    // left to triggerMoment.
    if (!year || !month || !day || !hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 ||
        *minute > 59)
        return std::nullopt;
    TriggerComponents trigger{*year, *month, *day, int(*hour), int(*minute)};
    // triggerMoment is called only to check that the components form a real date and time; for
    // example, February 30 gives nothing. The instant it returns is not used.
    if (!triggerMoment(trigger, QTimeZone::utc()))
        return std::nullopt;
    return trigger;
}

std::optional<NotificationRequest> decodeRequest(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue identifier = object["identifier"];
    const QJsonValue title = object["title"];
    const QJsonValue body = object["body"];
    const QJsonValue defaultSound = object["defaultSound"];
    const QJsonValue userInfo = object["userInfo"];
    const QJsonValue repeats = object["repeats"];
    const auto trigger = decodeTrigger(object["trigger"]);
    // An identifier must be a non-empty string, and every other field must have the exact JSON
    // type it was written with.
    if (!identifier.isString() || identifier.toString().isEmpty() || !title.isString() ||
        !body.isString() || !defaultSound.isBool() || !userInfo.isObject() || !repeats.isBool() ||
        !trigger)
        return std::nullopt;
    return NotificationRequest{identifier.toString(),
                               title.toString(),
                               body.toString(),
                               defaultSound.toBool(),
                               userInfo.toObject().toVariantMap(),
                               *trigger,
                               repeats.toBool()};
}

// All or nothing: one malformed element makes the whole list, and with it the record, fail to
// decode.
std::optional<QList<NotificationRequest>> decodeRequests(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QList<NotificationRequest> requests;
    for (const QJsonValue& element : value.toArray()) {
        auto request = decodeRequest(element);
        if (!request)
            return std::nullopt;
        requests.append(std::move(*request));
    }
    return requests;
}

QJsonArray encodeShown(const QList<ShownNotification>& shown) {
    QJsonArray array;
    for (const auto& notification : shown)
        array.append(QJsonObject{{"id", qint64(notification.notificationId)},
                                 {"server", notification.server},
                                 {"bus", notification.bus},
                                 {"request", encodeRequest(notification.request)}});
    return array;
}

// What was shown only helps to open a notification later, so an entry that cannot be read is
// dropped rather than costing the pending requests next to it.
QList<ShownNotification> decodeShown(const QJsonValue& value) {
    QList<ShownNotification> shown;
    // toArray and toObject give empty values for the wrong type, so a missing "shown" yields an
    // empty list and a non-object element fails the checks below.
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        const auto id = integer(object["id"]);
        const QJsonValue server = object["server"];
        const QJsonValue bus = object["bus"];
        auto request = decodeRequest(object["request"]);
        // The id must fit quint32, from 0 to 0xFFFFFFFF, before it is narrowed.
        if (!id || *id < 0 || *id > 0xFFFFFFFF || !server.isString() || !bus.isString() || !request)
            continue;
        shown.append({quint32(*id), server.toString(), bus.toString(), std::move(*request)});
    }
    return shown;
}

QJsonArray encodeRequests(const QList<NotificationRequest>& requests) {
    QJsonArray array;
    for (const auto& request : requests)
        array.append(encodeRequest(request));
    return array;
}

} // namespace

QByteArray encode(const NotificationRecord& record) {
    QJsonObject object{
        {"schema", schemaVersion},
        {"authorization", statusName(record.authorization)},
        {"pending", encodeRequests(record.pending)},
        {"delivering", encodeRequests(record.delivering)},
    };
    // Left out when empty; decodeShown reads a missing member as an empty list, so encoding and
    // then decoding gives back an equal record.
    if (!record.shown.isEmpty())
        object.insert(QStringLiteral("shown"), encodeShown(record.shown));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<NotificationRecord> decode(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-integer schema gives an empty optional, which never equals schemaVersion.
    if (integer(object["schema"]) != schemaVersion)
        return std::nullopt;
    const auto authorization = statusFromName(object["authorization"]);
    auto pending = decodeRequests(object["pending"]);
    auto delivering = decodeRequests(object["delivering"]);
    if (!authorization || !pending || !delivering)
        return std::nullopt;
    // Shown entries cannot fail the record; at worst they come back as fewer entries.
    return NotificationRecord{*authorization, std::move(*pending), std::move(*delivering),
                              decodeShown(object["shown"])};
}

} // namespace kelmo::NotificationJson
