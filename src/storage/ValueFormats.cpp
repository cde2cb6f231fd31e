/*
 * Reads and writes the JSON form of each field type on a streaming JsonReader and JsonWriter. Each
 * reader first peeks at the type of the next value. On a mismatch it stores a Chinese message
 * naming the member, skips the value and returns false. The kind, calendar and UUID readers first
 * read a string, then match it against the known values or the UUID form, quoting the rejected
 * text in their message.
 */
#include "storage/ValueFormats.h"

#include "model/DayItem.h"

#include <array>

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

// The value of a hexadecimal digit, or -1.
constexpr std::array<qint8, 256> hexDigits = [] {
    // Every entry starts at -1, so any byte other than 0-9, a-f or A-F is rejected by the UUID
    // parser.
    std::array<qint8, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = qint8(i);
    for (int i = 0; i < 6; ++i)
        digits['a' + i] = digits['A' + i] = qint8(10 + i);
    return digits;
}();

// The 36-character hyphenated form, in either case.
std::optional<QUuid> uuidFromText(std::string_view text) {
    // A hyphen must sit at each of 8, 13, 18 and 23, giving groups of 8-4-4-4-12. A text of any
    // other length, a braced form among them, fails here.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    std::array<quint8, 16> bytes{};
    size_t at = 0;
    for (quint8& byte : bytes) {
        // Two hex characters make each byte, and the hyphen positions are stepped over. That makes
        // 16 bytes from 32 digits plus 4 hyphens, which is 36 characters.
        if (at == 8 || at == 13 || at == 18 || at == 23)
            ++at;
        const int high = hexDigits[static_cast<unsigned char>(text[at])];
        const int low = hexDigits[static_cast<unsigned char>(text[at + 1])];
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "3f", high is 3 and low is 15, which gives 0x3F.
        byte = quint8(high << 4 | low);
        at += 2;
    }
    // The bytes are in the text's order, which is the big-endian layout that fromRfc4122 takes.
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A text read from the file, for a message.
QString shown(std::string_view utf8) {
    // Text that does not decode shows as empty in the message rather than failing it.
    return decodeUtf8(utf8).value_or(QString());
}

// The text of a string member, viewed in the file where it can be.
bool readText(JsonReader& in, std::string_view& text, std::string_view name, QString& error) {
    if (in.peek() != JsonReader::Type::string)
        return wrongType(in, name, "文本", error);
    return in.readString(text);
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
    // A failing readNumber returns false without setting `error` here.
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
    // A number with no exact 64-bit integer value, such as 3.5 or one beyond the range, has no
    // `integer`. It has already been consumed when it is refused.
    if (!read.integer) {
        error = notA(name, "范围内的整数");
        return false;
    }
    integer = *read.integer;
    return true;
}

bool ValueFormat<ItemKind>::read(JsonReader& in, ItemKind& kind, std::string_view name,
                                 QString& error) {
    std::string_view text;
    if (!readText(in, text, name, error))
        return false;
    // The match is exact against each kind's raw value, so another spelling or case is not
    // accepted.
    for (ItemKind known : allItemKinds) {
        if (QLatin1String(text.data(), qsizetype(text.size())) == rawValue(known)) {
            kind = known;
            return true;
        }
    }
    error = quotedName(name) + QStringLiteral("不是已知的种类：") + shown(text);
    return false;
}

bool ValueFormat<CalendarSystem>::read(JsonReader& in, CalendarSystem& calendar,
                                       std::string_view name, QString& error) {
    // The text is read as a QString because calendarSystemFromRawValue takes one, and unknown text
    // is quoted as it was read.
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
    // The view carries the length, so the buffer needs no terminator.
    char text[uuidTextLength];
    writeUuidText(id, text);
    out.asciiValue(std::string_view(text, uuidTextLength));
}

bool ValueFormat<QUuid>::read(JsonReader& in, QUuid& id, std::string_view name, QString& error) {
    std::string_view text;
    if (!readText(in, text, name, error))
        return false;
    const std::optional<QUuid> parsed = uuidFromText(text);
    if (!parsed) {
        error = quotedName(name) + QStringLiteral("不是有效的 UUID：") + shown(text);
        return false;
    }
    id = *parsed;
    return true;
}

} // namespace kelmo
