/*
 * Reads one typed member from a QJsonObject and returns either the value or a message naming the
 * member. Each function tests presence first, then type, then, for integers, the range. Absent and
 * null both count as missing, except in optionalNumber, which turns them into an empty result.
 */
#include "model/JsonValues.h"

#include <QJsonValue>

namespace kelmo::JsonValues {

namespace {

QString quoted(QLatin1StringView name) {
    return QStringLiteral("“") + name + QStringLiteral("”");
}

QString missing(QLatin1StringView name) {
    return QStringLiteral("缺少") + quoted(name);
}

QString wrongType(QLatin1StringView name, const char* expected) {
    return quoted(name) + QStringLiteral("不是") + QString::fromUtf8(expected);
}

} // namespace

std::expected<QString, QString> requiredString(const QJsonObject& object, QLatin1StringView name) {
    // QJsonObject::value gives an undefined value for an absent member, so absent and null are
    // handled in one test.
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::unexpected(missing(name));
    if (!value.isString())
        return std::unexpected(wrongType(name, "文本"));
    return value.toString();
}

std::expected<bool, QString> requiredBool(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::unexpected(missing(name));
    if (!value.isBool())
        return std::unexpected(wrongType(name, "布尔值（true 或 false）"));
    return value.toBool();
}

std::expected<qint64, QString> requiredInteger(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::unexpected(missing(name));
    if (!value.isDouble())
        return std::unexpected(wrongType(name, "整数"));
    // toInteger falls back to its argument for fractions and out-of-range numbers; two different
    // fallbacks tell those apart from a genuine integer.
    const qint64 integer = value.toInteger(0);
    // Example: 2.5 gives 0 and 1 from the two fallbacks and is refused, while 7 gives 7 both times
    // and passes.
    if (integer != value.toInteger(1))
        return std::unexpected(wrongType(name, "范围内的整数"));
    return integer;
}

std::expected<double, QString> requiredNumber(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::unexpected(missing(name));
    if (!value.isDouble())
        return std::unexpected(wrongType(name, "数字"));
    // Only the JSON type is checked; any number, fractional or not, is accepted.
    return value.toDouble();
}

std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject& object,
                                                             QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    // Absence is no error here: it yields an empty optional inside a successful result.
    if (value.isUndefined() || value.isNull())
        return std::optional<double>();
    if (!value.isDouble())
        return std::unexpected(wrongType(name, "数字"));
    return std::optional<double>(value.toDouble());
}

std::optional<QUuid> uuidFromText(QStringView text) {
    // The length and the hyphens at positions 8, 13, 18 and 23 must match before QUuid::fromString
    // is asked, so braced or unhyphenated spellings fail.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphenPosition = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPosition ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace kelmo::JsonValues
