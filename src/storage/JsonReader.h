#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>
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
// A byte order mark at the start is skipped. Nesting deeper than `kMaxDepth` is an error, so
// hostile input cannot exhaust the stack.
class JsonReader {
public:
    enum class Type { object, array, string, number, boolean, null, end };
    static constexpr int kMaxDepth = 256;

    explicit JsonReader(QByteArrayView text);

    // The type of the next value, without reading it; `end` at the end of the text or after an
    // error.
    Type peek();

    // Objects: enterObject() reads "{"; each nextMember() then reads one member name and its
    // colon and returns true, or reads the closing "}" and returns false.
    bool enterObject();
    bool nextMember(std::string& name);
    // Arrays alike: nextElement() returns true before each element, false after "]".
    bool enterArray();
    bool nextElement();

    bool readString(QString& text);
    bool readNumber(JsonNumber& number);
    bool readBool(bool& flag);
    bool readNull();
    // Reads and drops any one value, however nested.
    bool skipValue();
    // Whether nothing but white space follows.
    bool atEnd();

    bool failed() const { return m_failed; }
    // The first syntax error, ending with its byte offset.
    QString error() const;

private:
    bool fail(const char* message);
    bool expect(char c);
    void skipWhitespace();
    bool readStringBytes(std::string* utf8, QString* text);
    bool readHex4(char32_t& unit);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = 0;
    // Whether the innermost open object or array has not yet had a member or element.
    std::vector<bool> m_first;
};

} // namespace kelmo
