#include "storage/ValueFormats.h"

#include "model/DayItem.h"

namespace kelmo {

QString quotedName(std::string_view name) {
    return QStringLiteral("“") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
           QStringLiteral("”");
}

QString missingMember(std::string_view name) {
    return QStringLiteral("缺少") + quotedName(name);
}

QString notA(std::string_view name, const char* what) {
    return quotedName(name) + QStringLiteral("不是") + QString::fromUtf8(what);
}

namespace {

// The value at the reader is not of the expected JSON type: keep the error, read past it.
bool wrongType(JsonReader& in, std::string_view name, const char* what, QString& error) {
    error = notA(name, what);
    in.skipValue();
    return false;
}

// The 36-character hyphenated form, in either case.
std::optional<QUuid> uuidFromText(QStringView text) {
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

} // namespace

bool ValueFormat<QString>::read(JsonReader& in, QString& text, std::string_view name,
                                QString& error) {
    if (in.peek() != JsonReader::Type::string)
        return wrongType(in, name, "文本", error);
    return in.readString(text);
}

bool ValueFormat<bool>::read(JsonReader& in, bool& flag, std::string_view name, QString& error) {
    if (in.peek() != JsonReader::Type::boolean)
        return wrongType(in, name, "布尔值（true 或 false）", error);
    return in.readBool(flag);
}

bool ValueFormat<double>::read(JsonReader& in, double& number, std::string_view name,
                               QString& error) {
    if (in.peek() != JsonReader::Type::number)
        return wrongType(in, name, "数字", error);
    JsonNumber read;
    if (!in.readNumber(read))
        return false;
    number = read.value;
    return true;
}

bool ValueFormat<qint64>::read(JsonReader& in, qint64& integer, std::string_view name,
                               QString& error) {
    if (in.peek() != JsonReader::Type::number)
        return wrongType(in, name, "整数", error);
    JsonNumber read;
    if (!in.readNumber(read))
        return false;
    if (!read.integer) {
        error = notA(name, "范围内的整数");
        return false;
    }
    integer = *read.integer;
    return true;
}

bool ValueFormat<ItemKind>::read(JsonReader& in, ItemKind& kind, std::string_view name,
                                 QString& error) {
    QString text;
    if (!ValueFormat<QString>::read(in, text, name, error))
        return false;
    const std::optional<ItemKind> known = itemKindFromRawValue(text);
    if (!known) {
        error = quotedName(name) + QStringLiteral("不是已知的种类：") + text;
        return false;
    }
    kind = *known;
    return true;
}

bool ValueFormat<CalendarSystem>::read(JsonReader& in, CalendarSystem& calendar,
                                       std::string_view name, QString& error) {
    QString text;
    if (!ValueFormat<QString>::read(in, text, name, error))
        return false;
    const std::optional<CalendarSystem> known = calendarSystemFromRawValue(text);
    if (!known) {
        error = quotedName(name) + QStringLiteral("不是已知的历法：") + text;
        return false;
    }
    calendar = *known;
    return true;
}

void ValueFormat<QUuid>::write(JsonWriter& out, const QUuid& id) {
    out.value(uuidText(id));
}

bool ValueFormat<QUuid>::read(JsonReader& in, QUuid& id, std::string_view name, QString& error) {
    QString text;
    if (!ValueFormat<QString>::read(in, text, name, error))
        return false;
    const std::optional<QUuid> parsed = uuidFromText(text);
    if (!parsed) {
        error = quotedName(name) + QStringLiteral("不是有效的 UUID：") + text;
        return false;
    }
    id = *parsed;
    return true;
}

} // namespace kelmo
