/*
 * Turns days and items into JSON objects and reads them back, either straight from a streaming
 * JsonReader or from a QJsonValue that is first written out as compact text and fed to the same
 * reader, so both paths share one set of rules. Reading walks an object's members by name through
 * MemberReader, which consumes every value even after a type mismatch, so the reader ends past the
 * object. After the walk, a syntax error from the reader wins over the first shape error, and that
 * wins over the checks for missing members, which run in a fixed order.
 */
#include "model/ItemJson.h"

#include "model/ItemKind.h"
#include "model/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <string_view>

namespace kelmo {

namespace {

// The name is converted with its explicit length, since a std::string_view need not end in a null
// character.
QString quoted(std::string_view name) {
    return QStringLiteral("“") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
           QStringLiteral("”");
}

QString missing(std::string_view name) {
    return QStringLiteral("缺少") + quoted(name);
}

QString wrongType(std::string_view name, const char* expected) {
    return quoted(name) + QStringLiteral("不是") + QString::fromUtf8(expected);
}

// The 36-character hyphenated form, in either case; braces and other spellings are refused.
std::optional<QUuid> uuidFromText(QStringView text) {
    // Length and every position are checked before QUuid::fromString sees the text, so only this
    // one spelling gets through; a braced form has 38 characters and fails at once.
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

// Reads the members of one object, dispatching each by name. Keeps reading after a shape error
// so that the reader ends after the object; the first shape error is kept. A member that is
// null reads as missing.
class MemberReader {
public:
    // Only a reference is kept, so the JsonReader must outlive this object.
    explicit MemberReader(JsonReader& reader) : m_reader(reader) {}

    // Keeps the first error and ignores later ones; it always returns false, so a caller can hand
    // it straight back as its member-read result.
    bool fail(QString error) {
        if (!m_error)
            m_error = std::move(error);
        return false;
    }
    const std::optional<QString>& error() const { return m_error; }
    JsonReader& reader() { return m_reader; }

    // Each reads the member's value; false when it is null (the member counts as missing) or
    // of the wrong type (a shape error is kept).
    bool string(std::string_view name, QString& out) {
        // When isNull answers true it has already consumed the null, so nothing is left to skip.
        if (isNull())
            return false;
        // The value of the wrong type has not been consumed yet, hence skipWithError rather than
        // fail alone.
        if (m_reader.peek() != JsonReader::Type::string)
            return skipWithError(wrongType(name, "文本"));
        return m_reader.readString(out);
    }
    bool boolean(std::string_view name, bool& out) {
        if (isNull())
            return false;
        if (m_reader.peek() != JsonReader::Type::boolean)
            return skipWithError(wrongType(name, "布尔值（true 或 false）"));
        return m_reader.readBool(out);
    }
    bool number(std::string_view name, double& out) {
        if (isNull())
            return false;
        if (m_reader.peek() != JsonReader::Type::number)
            return skipWithError(wrongType(name, "数字"));
        JsonNumber number;
        // A failed read adds no shape error; it leaves the reader failed, and readDay and readItem
        // check that before any shape error.
        if (!m_reader.readNumber(number))
            return false;
        out = number.value;
        return true;
    }
    bool integer(std::string_view name, qint64& out) {
        if (isNull())
            return false;
        if (m_reader.peek() != JsonReader::Type::number)
            return skipWithError(wrongType(name, "整数"));
        JsonNumber number;
        if (!m_reader.readNumber(number))
            return false;
        // The value is already consumed here, so fail alone is enough when JsonNumber holds no
        // integer for it.
        if (!number.integer)
            return fail(wrongType(name, "范围内的整数"));
        out = *number.integer;
        return true;
    }

private:
    // Short-circuit: readNull runs only when the next value really is null, and its result decides
    // whether the value counts as null.
    bool isNull() { return m_reader.peek() == JsonReader::Type::null && m_reader.readNull(); }
    bool skipWithError(QString error) {
        fail(std::move(error));
        // Moves past the offending value so the member loop can go on and the reader still ends
        // after the object.
        m_reader.skipValue();
        return false;
    }

    JsonReader& m_reader;
    std::optional<QString> m_error;
};

} // namespace

// All three members are always written, and readDay requires each of them.
QJsonObject dayToJson(const Day& day) {
    return QJsonObject{{QStringLiteral("year"), day.year},
                       {QStringLiteral("month"), day.month},
                       {QStringLiteral("day"), day.day}};
}

// day and completedAt are written only when present; readItem treats an absent or null member of
// either as none.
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

std::expected<Day, QString> readDay(JsonReader& reader) {
    // A non-object is skipped before returning, so the reader still stands after the value.
    if (reader.peek() != JsonReader::Type::object) {
        reader.skipValue();
        return std::unexpected(QStringLiteral("日期不是 JSON 对象"));
    }
    MemberReader members(reader);
    Day day;
    bool year = false, month = false, dayOfMonth = false;
    reader.enterObject();
    std::string name;
    while (reader.nextMember(name)) {
        // A repeated member overwrites the earlier value and its flag, so the last occurrence
        // wins. Unknown members are skipped.
        if (name == "year")
            year = members.integer(name, day.year);
        else if (name == "month")
            month = members.integer(name, day.month);
        else if (name == "day")
            dayOfMonth = members.integer(name, day.day);
        else
            reader.skipValue();
    }
    // Example: {"year": 2024, "month": 5} passes the first two flag checks and fails on the
    // missing "day", with the date prefix on the message.
    if (reader.failed())
        return std::unexpected(reader.error());
    if (members.error())
        return std::unexpected(QStringLiteral("日期") + *members.error());
    if (!year)
        return std::unexpected(QStringLiteral("日期") + missing("year"));
    if (!month)
        return std::unexpected(QStringLiteral("日期") + missing("month"));
    if (!dayOfMonth)
        return std::unexpected(QStringLiteral("日期") + missing("day"));
    return day;
}

std::expected<DayItem, QString> readItem(JsonReader& reader) {
    if (reader.peek() != JsonReader::Type::object) {
        reader.skipValue();
        return std::unexpected(QStringLiteral("条目不是 JSON 对象"));
    }
    MemberReader members(reader);
    // Every field is set below or the reading fails; no random id or clock reading is needed.
    DayItem item{.id = QUuid(),
                 .title = {},
                 .kind = ItemKind::task,
                 .day = std::nullopt,
                 .important = false,
                 .completedAt = std::nullopt,
                 .note = {},
                 .remind = false,
                 .createdAt = 0,
                 .updatedAt = 0};
    // id and kind stay raw text until after the walk, so their parse errors are reported only when
    // no member had a type error.
    QString idText, kindText;
    bool hasId = false, hasTitle = false, hasKind = false, hasImportant = false, hasNote = false,
         hasRemind = false, hasCreatedAt = false, hasUpdatedAt = false;

    reader.enterObject();
    std::string name;
    while (reader.nextMember(name)) {
        if (name == "id") {
            hasId = members.string(name, idText);
        } else if (name == "title") {
            hasTitle = members.string(name, item.title);
        } else if (name == "kind") {
            hasKind = members.string(name, kindText);
        } else if (name == "day") {
            // The reset lets the last "day" member decide: a later null or failed one clears an
            // earlier good value.
            item.day.reset();
            if (reader.peek() == JsonReader::Type::null) {
                reader.readNull();
            } else if (auto day = readDay(reader)) {
                item.day = *day;
            } else if (!reader.failed()) {
                members.fail(QStringLiteral("“day”：") + day.error());
            }
        } else if (name == "important") {
            hasImportant = members.boolean(name, item.important);
        } else if (name == "completedAt") {
            double completedAt = 0;
            // completedAt is optional: null or a wrong type leaves it empty, and a wrong type also
            // records a shape error.
            item.completedAt.reset();
            if (members.number(name, completedAt))
                item.completedAt = completedAt;
        } else if (name == "note") {
            hasNote = members.string(name, item.note);
        } else if (name == "remind") {
            hasRemind = members.boolean(name, item.remind);
        } else if (name == "createdAt") {
            hasCreatedAt = members.number(name, item.createdAt);
        } else if (name == "updatedAt") {
            hasUpdatedAt = members.number(name, item.updatedAt);
        } else {
            reader.skipValue();
        }
    }
    if (reader.failed())
        return std::unexpected(reader.error());
    if (members.error())
        return std::unexpected(*members.error());

    // The checks run in this fixed order, so only the first missing or bad member is named; an
    // object lacking both title and note reports title.
    if (!hasId)
        return std::unexpected(missing("id"));
    const std::optional<QUuid> id = uuidFromText(idText);
    if (!id)
        return std::unexpected(QStringLiteral("“id”不是有效的 UUID：") + idText);
    item.id = *id;
    if (!hasTitle)
        return std::unexpected(missing("title"));
    if (!hasKind)
        return std::unexpected(missing("kind"));
    // Only the exact stored texts are accepted, case included.
    const std::optional<ItemKind> kind = itemKindFromRawValue(kindText);
    if (!kind)
        return std::unexpected(QStringLiteral("“kind”不是已知的种类：") + kindText);
    item.kind = *kind;
    if (!hasImportant)
        return std::unexpected(missing("important"));
    if (!hasNote)
        return std::unexpected(missing("note"));
    if (!hasRemind)
        return std::unexpected(missing("remind"));
    if (!hasCreatedAt)
        return std::unexpected(missing("createdAt"));
    if (!hasUpdatedAt)
        return std::unexpected(missing("updatedAt"));
    return item;
}

namespace {

// The QJsonValue forms go through the text reader so that one set of rules decides.
template <typename T, typename Read>
std::expected<T, QString> readValue(const QJsonValue& value, const char* notAnObject, Read read) {
    // A non-object is rejected before any text is produced.
    if (!value.isObject())
        return std::unexpected(QString::fromUtf8(notAnObject));
    // Writing the object out as compact text gives the JsonReader a whole document to read from
    // its start.
    const QByteArray text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    JsonReader reader(text);
    return read(reader);
}

} // namespace

std::expected<Day, QString> dayFromJson(const QJsonValue& value) {
    return readValue<Day>(value, "日期不是 JSON 对象", readDay);
}

std::expected<DayItem, QString> itemFromJson(const QJsonValue& value) {
    return readValue<DayItem>(value, "条目不是 JSON 对象", readItem);
}

} // namespace kelmo
