#include "storage/DocumentCodec.h"

#include "model/ItemJson.h"
#include "model/ItemKind.h"
#include "storage/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kelmo::DocumentCodec {

namespace {

// Members are written in ascending order of their names; the order below is that order.
void writeDay(JsonWriter& out, const Day& day) {
    out.beginObject();
    out.name("day");
    out.value(day.day);
    out.name("month");
    out.value(day.month);
    out.name("year");
    out.value(day.year);
    out.endObject();
}

void writeItem(JsonWriter& out, const DayItem& item) {
    out.beginObject();
    if (item.completedAt) {
        out.name("completedAt");
        out.value(*item.completedAt);
    }
    out.name("createdAt");
    out.value(item.createdAt);
    if (item.day) {
        out.name("day");
        writeDay(out, *item.day);
    }
    out.name("id");
    out.value(uuidText(item.id));
    out.name("important");
    out.value(item.important);
    out.name("kind");
    out.value(rawValue(item.kind));
    out.name("note");
    out.value(item.note);
    out.name("remind");
    out.value(item.remind);
    out.name("title");
    out.value(item.title);
    out.name("updatedAt");
    out.value(item.updatedAt);
    out.endObject();
}

constexpr qsizetype kBytesPerItemEstimate = 400;

} // namespace

QByteArray encode(const DayDocument& document) {
    JsonWriter out(128 + document.items.size() * kBytesPerItemEstimate);
    out.beginObject();
    out.name("items");
    out.beginArray();
    for (const DayItem& item : document.items)
        writeItem(out, item);
    out.endArray();
    out.name("schema");
    out.value(document.schema);
    out.endObject();
    return out.finish();
}

std::expected<DayDocument, QString> decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::unexpected(QStringLiteral("数据文件不是有效的 JSON：%1（位置 %2）")
                                   .arg(error.errorString())
                                   .arg(error.offset));
    }
    if (!json.isObject())
        return std::unexpected(QStringLiteral("数据文件的内容不是 JSON 对象"));
    const QJsonObject root = json.object();

    const QJsonValue schema = root.value(QLatin1StringView("schema"));
    if (schema.isUndefined() || schema.isNull())
        return std::unexpected(QStringLiteral("数据文件缺少“schema”"));
    const qint64 schemaNumber = schema.toInteger(0);
    if (!schema.isDouble() || schemaNumber != schema.toInteger(1))
        return std::unexpected(QStringLiteral("数据文件的“schema”不是整数"));

    const QJsonValue items = root.value(QLatin1StringView("items"));
    if (items.isUndefined() || items.isNull())
        return std::unexpected(QStringLiteral("数据文件缺少“items”"));
    if (!items.isArray())
        return std::unexpected(QStringLiteral("数据文件的“items”不是数组"));

    DayDocument document;
    document.schema = schemaNumber;
    const QJsonArray array = items.toArray();
    document.items.reserve(array.size());
    qsizetype position = 0;
    for (const QJsonValue& value : array) {
        ++position;
        auto item = itemFromJson(value);
        if (!item) {
            return std::unexpected(
                QStringLiteral("数据文件第 %1 条记录无法读取：%2").arg(position).arg(item.error()));
        }
        document.items.append(std::move(*item));
    }
    return document;
}

} // namespace kelmo::DocumentCodec
