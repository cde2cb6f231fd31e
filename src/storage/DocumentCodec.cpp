#include "storage/DocumentCodec.h"

#include "storage/ItemFormat.h"
#include "storage/JsonReader.h"
#include "storage/JsonWriter.h"

#include <algorithm>
#include <optional>
#include <string>

namespace kelmo::DocumentCodec {

namespace {

// Enough room for the whole text of most documents, so that the array it is written into
// seldom grows: names, indentation, numbers and id of every item, its text as UTF-8 (three bytes
// at most for one UTF-16 unit, unless escaped), and the room the writer asks for before a string
// (six bytes a unit) for the longest one.
qsizetype sizeEstimate(const DayDocument& document) {
    constexpr qsizetype fixedBytesPerItem = 400;
    qsizetype size = 64;
    qsizetype longest = 0;
    for (const DayItem& item : document.items) {
        size += fixedBytesPerItem + 3 * (item.title.size() + item.note.size());
        longest = std::max({longest, item.title.size(), item.note.size()});
    }
    return size + 6 * longest;
}

struct Schema {
    bool present = false;
    qint64 value = 0;
    std::optional<QString> error;
};

struct Items {
    bool present = false;
    QList<DayItem> list;
    std::optional<QString> error;
};

// A later member of the same name replaces an earlier one, as in Qt's reader.
void readSchema(JsonReader& reader, Schema& schema) {
    schema = Schema{};
    const JsonReader::Type type = reader.peek();
    if (type == JsonReader::Type::null) {
        reader.readNull();
        return;
    }
    JsonNumber number;
    if (type != JsonReader::Type::number) {
        reader.skipValue();
        schema.error = QStringLiteral("数据文件的“schema”不是整数");
    } else if (reader.readNumber(number)) {
        if (number.integer) {
            schema.present = true;
            schema.value = *number.integer;
        } else {
            schema.error = QStringLiteral("数据文件的“schema”不是整数");
        }
    }
}

// After the first few items, room for as many more as the rest of the text holds at their size:
// one allocation instead of a list that grows and moves its items again and again.
constexpr qsizetype sampleItems = 64;

void reserveForTheRest(const JsonReader& reader, qsizetype itemsStart, QList<DayItem>& list) {
    if (list.size() != sampleItems)
        return; // something is wrong with the items: no guess
    const qsizetype bytesPerItem =
        std::max<qsizetype>(1, (reader.offset() - itemsStart) / sampleItems);
    list.reserve(sampleItems + reader.remaining() / bytesPerItem + sampleItems);
}

void readItems(JsonReader& reader, Items& items) {
    items = Items{};
    const JsonReader::Type type = reader.peek();
    if (type == JsonReader::Type::null) {
        reader.readNull();
        return;
    }
    if (type != JsonReader::Type::array) {
        reader.skipValue();
        items.error = QStringLiteral("数据文件的“items”不是数组");
        return;
    }
    items.present = true;
    reader.enterArray();
    const qsizetype itemsStart = reader.offset();
    qsizetype position = 0;
    while (reader.nextElement()) {
        ++position;
        if (position == sampleItems + 1)
            reserveForTheRest(reader, itemsStart, items.list);
        if (items.error) {
            reader.skipValue();
            continue;
        }
        auto item = ItemFormat::read(reader);
        if (item) {
            items.list.append(std::move(*item));
        } else if (!reader.failed()) {
            // Read on: the schema, which follows, may explain why the items do not fit.
            items.error =
                QStringLiteral("数据文件第 %1 条记录无法读取：%2").arg(position).arg(item.error());
        }
    }
}

} // namespace

QByteArray encode(const DayDocument& document) {
    JsonWriter out(sizeEstimate(document));
    out.beginObject();
    out.name("items");
    out.beginArray();
    for (const DayItem& item : document.items)
        ItemFormat::write(out, item);
    out.endArray();
    out.name("schema");
    out.value(document.schema);
    out.endObject();
    return out.finish();
}

std::expected<DayDocument, QString> decode(QByteArrayView bytes) {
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

    Schema schema;
    Items items;
    reader.enterObject();
    std::string_view name;
    while (reader.nextMember(name)) {
        if (name == "schema")
            readSchema(reader, schema);
        else if (name == "items")
            readItems(reader, items);
        else
            reader.skipValue();
    }
    if (!reader.atEnd())
        return std::unexpected(syntaxError());

    DayDocument document;
    // A file of another layout version is reported as such, even when its items do not read.
    if (schema.present && schema.value != 1 && (items.error || !items.present)) {
        document.schema = schema.value;
        return document;
    }
    if (schema.error)
        return std::unexpected(*schema.error);
    if (!schema.present)
        return std::unexpected(QStringLiteral("数据文件缺少“schema”"));
    if (items.error)
        return std::unexpected(*items.error);
    if (!items.present)
        return std::unexpected(QStringLiteral("数据文件缺少“items”"));
    document.schema = schema.value;
    document.items = std::move(items.list);
    return document;
}

} // namespace kelmo::DocumentCodec
