#pragma once

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>
#include <expected>
#include <optional>

// Typed reading of one member of a JSON object. Each failure names the member in a sentence
// that can be shown to the user.
namespace kelmo::JsonValues {

std::expected<QString, QString> requiredString(const QJsonObject& object, QLatin1StringView name);
std::expected<bool, QString> requiredBool(const QJsonObject& object, QLatin1StringView name);
// A number that is an exact integer within the signed 64-bit range.
std::expected<qint64, QString> requiredInteger(const QJsonObject& object, QLatin1StringView name);
std::expected<double, QString> requiredNumber(const QJsonObject& object, QLatin1StringView name);
// Missing or null gives nothing.
std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject& object,
                                                             QLatin1StringView name);

// The 36-character hyphenated form, in either case; braces and other spellings are refused.
std::optional<QUuid> uuidFromText(QStringView text);

} // namespace kelmo::JsonValues
