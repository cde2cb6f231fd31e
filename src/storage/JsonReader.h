#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmo {

// A number as written in JSON: its double value and, when it is an exact integer within the
// signed 64-bit range (written as 3, 3.0 or 3e0 alike), that integer.
struct JsonNumber {
    double value = 0;
    std::optional<qint64> integer;
};

// A strict pull reader of JSON text (RFC 8259) in UTF-8, reading values straight into the
// caller's types without building a document tree. The first syntax error stops it; every
// later call then fails too, and `error()` describes the first one with its byte offset.
// A byte order mark at the start of the text is skipped; inside strings every character is
// kept as written, U+FEFF included. Nesting deeper than `maxDepth` is an error, so hostile
// input cannot exhaust the stack.
class JsonReader {
public:
    enum class Type { object, array, string, number, boolean, null, end };
    static constexpr int maxDepth = 256;

    explicit JsonReader(QByteArrayView text);

    // The type of the next value, without reading it; `end` at the end of the text or after an
    // error.
    Type peek() {
        if (m_failed)
            return Type::end;
        skipWhitespace();
        if (m_pos == m_end)
            return Type::end;
        switch (*m_pos) {
        case '{':
            return Type::object;
        case '[':
            return Type::array;
        case '"':
            return Type::string;
        case 't':
        case 'f':
            return Type::boolean;
        case 'n':
            return Type::null;
        default:
            return Type::number; // anything else is read as a number and fails there
        }
    }

    // Objects: enterObject() reads "{"; each nextMember() then reads one member name and its
    // colon and returns true, or reads the closing "}" and returns false. The name, in UTF-8,
    // stays valid until the next call of this reader.
    bool enterObject();
    bool nextMember(std::string_view& name);
    // Arrays alike: nextElement() returns true before each element, false after "]".
    bool enterArray();
    bool nextElement();

    bool readString(QString& text);
    // The string's text in UTF-8, valid until the next call of this reader.
    bool readString(std::string_view& utf8);
    bool readNumber(JsonNumber& number);
    bool readBool(bool& flag);
    bool readNull();
    // Reads and drops any one value, however nested.
    bool skipValue();
    // Whether nothing but white space follows.
    bool atEnd();

    // Bytes read so far and bytes left, for reserving room.
    qsizetype offset() const { return m_pos - m_begin; }
    qsizetype remaining() const { return m_end - m_pos; }
    // The whole text, of which offset() counts the bytes read.
    QByteArrayView text() const { return QByteArrayView(m_begin, m_end - m_begin); }

    // Goes on at `offset` as if every element of the innermost open array before it had been
    // read: the next nextElement() expects no comma. For reading the parts of one long array at
    // once, each on its own copy of the reader; the caller must make sure that an element does
    // begin there, which it knows once the part before has been read up to it.
    void resumeAtElement(qsizetype offset) {
        Q_ASSERT(!m_failed && m_depth > 0 && offset >= 0 && offset <= m_end - m_begin);
        m_pos = m_begin + offset;
        m_first[m_depth - 1] = true;
    }

    bool failed() const { return m_failed; }
    // The first syntax error, ending with its byte offset.
    QString error() const;

public:
    enum class Stop;

private:
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Called for every token: the common cases stay inline.
    void skipWhitespace() {
        if (m_pos != m_end && !isSpace(*m_pos))
            return;
        skipSpaces();
    }
    bool expect(char c) {
        skipWhitespace();
        if (m_pos != m_end && *m_pos == c) {
            ++m_pos;
            return true;
        }
        return failExpected();
    }

    bool startsWith(std::string_view word) const {
        return size_t(m_end - m_pos) >= word.size() && std::string_view(m_pos, word.size()) == word;
    }

    bool fail(const char* message);
    bool failExpected();
    void skipSpaces();
    bool atEscape(Stop stop);
    bool readEscape(char32_t& unit);
    bool readHex4(char32_t& unit);
    bool readStringBytes(std::string_view* utf8);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = 0;
    // Whether the innermost open object or array has not yet had a member or element.
    std::array<bool, maxDepth> m_first{};
    int m_depth = 0;
    // Text of names and strings that held escapes, which cannot be viewed in the input.
    std::string m_scratch;
    // Strings are decoded into this buffer first.
    std::vector<char16_t> m_units;
};

// Decodes UTF-8 into UTF-16 with the reader's rules: every character kept as written, a
// leading U+FEFF included; an invalid sequence gives nothing.
std::optional<QString> decodeUtf8(std::string_view utf8);

} // namespace kelmo
