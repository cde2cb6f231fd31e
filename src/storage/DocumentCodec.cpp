#include "storage/DocumentCodec.h"

#include "model/ItemJson.h"
#include "model/ItemKind.h"
#include "model/JsonReader.h"
#include "storage/JsonWriter.h"

#include <algorithm>
#include <optional>
#include <string>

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

// Enough room for the whole text in most documents, so that it is written without copying.
qsizetype sizeEstimate(const DayDocument& document) {
    constexpr qsizetype kFixedBytesPerItem = 400; // names, indentation, numbers, id
    qsizetype size = 64;
    for (const DayItem& item : document.items)
        size += kFixedBytesPerItem + 3 * (item.title.size() + item.note.size());
    return size;
}

} // namespace

QByteArray encode(const DayDocument& document) {
    JsonWriter out(sizeEstimate(document));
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
    JsonReader reader(bytes);
    const auto syntaxError = [&reader] {
        return QStringLiteral("数据文件不是有效的 JSON：") + reader.error();
    };
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }))
        return std::unexpected(QStringLiteral("数据文件是空的"));
    if (reader.peek() != JsonReader::Type::object) {
        if (!reader.skipValue() || !reader.atEnd())
            return std::unexpected(syntaxError());
        return std::unexpected(QStringLiteral("数据文件的内容不是 JSON 对象"));
    }

    DayDocument document;
    std::optional<qint64> schema;
    std::optional<QString> schemaError;
    std::optional<QString> itemsError;
    bool hasItems = false;

    reader.enterObject();
    std::string name;
    while (reader.nextMember(name)) {
        if (name == "schema") {
            schema.reset();
            schemaError.reset();
            JsonNumber number;
            const JsonReader::Type type = reader.peek();
            if (type == JsonReader::Type::null) {
                reader.readNull();
            } else if (type != JsonReader::Type::number) {
                reader.skipValue();
                schemaError = QStringLiteral("数据文件的“schema”不是整数");
            } else if (reader.readNumber(number)) {
                if (number.integer)
                    schema = *number.integer;
                else
                    schemaError = QStringLiteral("数据文件的“schema”不是整数");
            }
        } else if (name == "items") {
            hasItems = false;
            itemsError.reset();
            document.items.clear();
            const JsonReader::Type type = reader.peek();
            if (type == JsonReader::Type::null) {
                reader.readNull();
                continue;
            }
            if (type != JsonReader::Type::array) {
                reader.skipValue();
                itemsError = QStringLiteral("数据文件的“items”不是数组");
                continue;
            }
            hasItems = true;
            reader.enterArray();
            qsizetype position = 0;
            while (reader.nextElement()) {
                ++position;
                if (itemsError) {
                    reader.skipValue();
                    continue;
                }
                auto item = readItem(reader);
                if (item) {
                    document.items.append(std::move(*item));
                } else if (!reader.failed()) {
                    // Read on: the schema, which follows, may explain why the items do not fit.
                    itemsError = QStringLiteral("数据文件第 %1 条记录无法读取：%2")
                                     .arg(position)
                                     .arg(item.error());
                }
            }
        } else {
            reader.skipValue();
        }
    }
    if (!reader.atEnd())
        return std::unexpected(syntaxError());

    // A file of another layout version is reported as such, even when its items do not read.
    if (schema && *schema != 1 && (itemsError || !hasItems)) {
        DayDocument otherVersion;
        otherVersion.schema = *schema;
        return otherVersion;
    }
    if (schemaError)
        return std::unexpected(*schemaError);
    if (!schema)
        return std::unexpected(QStringLiteral("数据文件缺少“schema”"));
    if (itemsError)
        return std::unexpected(*itemsError);
    if (!hasItems)
        return std::unexpected(QStringLiteral("数据文件缺少“items”"));
    document.schema = *schema;
    return document;
}

} // namespace kelmo::DocumentCodec
