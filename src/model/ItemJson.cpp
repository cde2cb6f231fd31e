#include "model/ItemJson.h"

#include "model/ItemKind.h"
#include "model/JsonValues.h"

#include <QJsonObject>

namespace kelmo {

QJsonObject dayToJson(const Day& day) {
    return QJsonObject{{QStringLiteral("year"), day.year},
                       {QStringLiteral("month"), day.month},
                       {QStringLiteral("day"), day.day}};
}

std::expected<Day, QString> dayFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::unexpected(QStringLiteral("日期不是 JSON 对象"));
    const QJsonObject object = value.toObject();
    Day day;
    for (auto [name, field] : {std::pair{QLatin1StringView("year"), &day.year},
                               std::pair{QLatin1StringView("month"), &day.month},
                               std::pair{QLatin1StringView("day"), &day.day}}) {
        const auto number = JsonValues::requiredInteger(object, name);
        if (!number)
            return std::unexpected(QStringLiteral("日期") + number.error());
        *field = *number;
    }
    return day;
}

QJsonObject itemToJson(const DayItem& item) {
    QJsonObject object{{QStringLiteral("id"), uuidText(item.id)},
                       {QStringLiteral("title"), item.title},
                       {QStringLiteral("kind"), rawValue(item.kind)},
                       {QStringLiteral("important"), item.important},
                       {QStringLiteral("note"), item.note},
                       {QStringLiteral("remind"), item.remind},
                       {QStringLiteral("createdAt"), item.createdAt},
                       {QStringLiteral("updatedAt"), item.updatedAt}};
    if (item.day)
        object.insert(QStringLiteral("day"), dayToJson(*item.day));
    if (item.completedAt)
        object.insert(QStringLiteral("completedAt"), *item.completedAt);
    return object;
}

std::expected<DayItem, QString> itemFromJson(const QJsonValue& value) {
    using namespace JsonValues;
    if (!value.isObject())
        return std::unexpected(QStringLiteral("条目不是 JSON 对象"));
    const QJsonObject object = value.toObject();

    const auto idText = requiredString(object, QLatin1StringView("id"));
    if (!idText)
        return std::unexpected(idText.error());
    const std::optional<QUuid> id = uuidFromText(*idText);
    if (!id)
        return std::unexpected(QStringLiteral("“id”不是有效的 UUID：") + *idText);

    const auto title = requiredString(object, QLatin1StringView("title"));
    if (!title)
        return std::unexpected(title.error());

    const auto kindText = requiredString(object, QLatin1StringView("kind"));
    if (!kindText)
        return std::unexpected(kindText.error());
    const std::optional<ItemKind> kind = itemKindFromRawValue(*kindText);
    if (!kind)
        return std::unexpected(QStringLiteral("“kind”不是已知的种类：") + *kindText);

    std::optional<Day> day;
    const QJsonValue dayValue = object.value(QLatin1StringView("day"));
    if (!dayValue.isUndefined() && !dayValue.isNull()) {
        const auto parsed = dayFromJson(dayValue);
        if (!parsed)
            return std::unexpected(QStringLiteral("“day”：") + parsed.error());
        day = *parsed;
    }

    const auto important = requiredBool(object, QLatin1StringView("important"));
    if (!important)
        return std::unexpected(important.error());
    const auto completedAt = optionalNumber(object, QLatin1StringView("completedAt"));
    if (!completedAt)
        return std::unexpected(completedAt.error());
    const auto note = requiredString(object, QLatin1StringView("note"));
    if (!note)
        return std::unexpected(note.error());
    const auto remind = requiredBool(object, QLatin1StringView("remind"));
    if (!remind)
        return std::unexpected(remind.error());
    const auto createdAt = requiredNumber(object, QLatin1StringView("createdAt"));
    if (!createdAt)
        return std::unexpected(createdAt.error());
    const auto updatedAt = requiredNumber(object, QLatin1StringView("updatedAt"));
    if (!updatedAt)
        return std::unexpected(updatedAt.error());

    return DayItem{.id = *id,
                   .title = *title,
                   .kind = *kind,
                   .day = day,
                   .important = *important,
                   .completedAt = *completedAt,
                   .note = *note,
                   .remind = *remind,
                   .createdAt = *createdAt,
                   .updatedAt = *updatedAt};
}

} // namespace kelmo
