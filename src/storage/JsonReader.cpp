#include "storage/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kelmo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the valid UTF-8 sequence at `p` (one that is not ASCII), or 0 when it is
// invalid: truncated, overlong, a surrogate, or beyond U+10FFFF.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    auto continuation = [&](int i) {
        return p + i < end && (p[i] & 0xC0) == 0x80;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0) // overlong
            return 0;
        if (c == 0xED && p[1] >= 0xA0) // surrogate
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90) // overlong
            return 0;
        if (c == 0xF4 && p[1] >= 0x90) // beyond U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::optional<qint64> exactInteger(double value) {
    // 2^63 is exactly representable; every double below it in magnitude that has no fraction
    // converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::trunc(value) != value || value < -kLimit || value >= kLimit)
        return std::nullopt;
    return qint64(value);
}

} // namespace

JsonReader::JsonReader(QByteArrayView text)
    : m_begin(text.data()), m_pos(text.data()), m_end(text.data() + text.size()) {
    if (text.startsWith("\xEF\xBB\xBF"))
        m_pos += 3;
    if (!m_begin) {
        static const char empty = 0;
        m_begin = m_pos = m_end = &empty;
    }
}

bool JsonReader::fail(const char* message) {
    if (!m_failed) {
        m_failed = true;
        m_error = QString::fromUtf8(message);
        m_errorOffset = m_pos - m_begin;
    }
    return false;
}

QString JsonReader::error() const {
    return QStringLiteral("%1（位置 %2）").arg(m_error).arg(m_errorOffset);
}

void JsonReader::skipWhitespace() {
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t'))
        ++m_pos;
}

bool JsonReader::expect(char c) {
    skipWhitespace();
    if (m_pos < m_end && *m_pos == c) {
        ++m_pos;
        return true;
    }
    return fail(m_pos < m_end ? "意外的字符" : "内容提前结束");
}

JsonReader::Type JsonReader::peek() {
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

bool JsonReader::enterObject() {
    if (m_failed || !expect('{'))
        return false;
    if (m_first.size() >= size_t(kMaxDepth))
        return fail("嵌套层数过多");
    m_first.push_back(true);
    return true;
}

bool JsonReader::enterArray() {
    if (m_failed || !expect('['))
        return false;
    if (m_first.size() >= size_t(kMaxDepth))
        return fail("嵌套层数过多");
    m_first.push_back(true);
    return true;
}

bool JsonReader::nextMember(std::string& name) {
    if (m_failed || m_first.empty())
        return false;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == '}') {
        ++m_pos;
        m_first.pop_back();
        return false;
    }
    if (!m_first.back()) {
        if (!expect(','))
            return false;
        skipWhitespace();
    }
    m_first.back() = false;
    if (m_pos == m_end || *m_pos != '"')
        return fail(m_pos == m_end ? "内容提前结束" : "这里应是成员名称");
    name.clear();
    if (!readStringBytes(&name, nullptr))
        return false;
    return expect(':');
}

bool JsonReader::nextElement() {
    if (m_failed || m_first.empty())
        return false;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == ']') {
        ++m_pos;
        m_first.pop_back();
        return false;
    }
    if (!m_first.back() && !expect(','))
        return false;
    m_first.back() = false;
    skipWhitespace();
    if (m_pos == m_end)
        return fail("内容提前结束");
    if (*m_pos == ']')
        return fail("逗号后缺少值");
    return true;
}

bool JsonReader::readHex4(char32_t& unit) {
    if (m_end - m_pos < 4)
        return fail("无效的转义序列");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = m_pos[i];
        unit <<= 4;
        if (isDigit(c))
            unit |= char32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= char32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= char32_t(c - 'A' + 10);
        else
            return fail("无效的转义序列");
    }
    m_pos += 4;
    return true;
}

// Reads the string at m_pos (which is at its opening quote) into `utf8` or `text` (either may
// be null). Runs without escapes are validated and then converted in one go.
bool JsonReader::readStringBytes(std::string* utf8, QString* text) {
    ++m_pos; // opening quote
    if (text)
        text->clear();
    auto flush = [&](const char* from, const char* to) {
        if (from == to)
            return;
        if (utf8)
            utf8->append(from, to);
        if (text) {
            if (text->isEmpty())
                *text = QString::fromUtf8(from, to - from);
            else
                text->append(QString::fromUtf8(from, to - from));
        }
    };
    const char* run = m_pos;
    while (true) {
        // Fast path over plain ASCII.
        while (m_pos < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_pos);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
                break;
            ++m_pos;
        }
        if (m_pos == m_end)
            return fail("字符串没有结束");
        const unsigned char c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            flush(run, m_pos);
            ++m_pos;
            return true;
        }
        if (c < 0x20)
            return fail("字符串中有未转义的控制字符");
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char*>(m_pos),
                                                  reinterpret_cast<const unsigned char*>(m_end));
            if (length == 0)
                return fail("无效的 UTF-8 编码");
            m_pos += length;
            continue;
        }
        // A backslash escape.
        flush(run, m_pos);
        ++m_pos;
        if (m_pos == m_end)
            return fail("字符串没有结束");
        const char escape = *m_pos++;
        char32_t unit = 0;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            unit = char32_t(escape);
            break;
        case 'b':
            unit = '\b';
            break;
        case 'f':
            unit = '\f';
            break;
        case 'n':
            unit = '\n';
            break;
        case 'r':
            unit = '\r';
            break;
        case 't':
            unit = '\t';
            break;
        case 'u': {
            if (!readHex4(unit))
                return false;
            // A surrogate pair written as two escapes is one character.
            if (unit >= 0xD800 && unit <= 0xDBFF && m_end - m_pos >= 6 && m_pos[0] == '\\' &&
                m_pos[1] == 'u') {
                const char* save = m_pos;
                m_pos += 2;
                char32_t low = 0;
                if (!readHex4(low))
                    return false;
                if (low >= 0xDC00 && low <= 0xDFFF)
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_pos = save;
            }
            break;
        }
        default:
            --m_pos;
            return fail("无效的转义序列");
        }
        // A lone surrogate names no character and UTF-8 cannot hold it: it reads as U+FFFD, so
        // the text in memory is the text the next save writes.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = 0xFFFD;
        if (utf8)
            appendUtf8(*utf8, unit);
        if (text) {
            if (unit >= 0x10000) {
                text->append(QChar::highSurrogate(unit));
                text->append(QChar::lowSurrogate(unit));
            } else {
                text->append(QChar(char16_t(unit)));
            }
        }
        run = m_pos;
    }
}

bool JsonReader::readString(QString& text) {
    if (peek() != Type::string)
        return fail(m_pos == m_end ? "内容提前结束" : "这里应是字符串");
    return readStringBytes(nullptr, &text);
}

bool JsonReader::readNumber(JsonNumber& number) {
    if (m_failed)
        return false;
    skipWhitespace();
    const char* start = m_pos;
    const char* p = m_pos;
    if (p < m_end && *p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail(p == m_end ? "内容提前结束" : "意外的字符");
    if (*p == '0') {
        ++p;
    } else {
        while (p < m_end && isDigit(*p))
            ++p;
    }
    bool integral = true;
    if (p < m_end && *p == '.') {
        integral = false;
        ++p;
        if (p == m_end || !isDigit(*p)) {
            m_pos = p;
            return fail("数字无效");
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p)) {
            m_pos = p;
            return fail("数字无效");
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }

    number = JsonNumber{};
    if (integral) {
        qint64 integer = 0;
        const auto [end, ec] = std::from_chars(start, p, integer);
        if (ec == std::errc() && end == p) {
            number.value = double(integer);
            number.integer = integer;
            m_pos = p;
            return true;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(start, p, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large cannot be read at all.
        const char* exponent = std::find_if(start, p, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != p && exponent + 1 < p && exponent[1] == '-';
        if (!tiny) {
            m_pos = start;
            return fail("数字超出范围");
        }
        value = *start == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != p) {
        m_pos = start;
        return fail("数字无效");
    }
    number.value = value;
    number.integer = exactInteger(value);
    m_pos = p;
    return true;
}

bool JsonReader::readBool(bool& flag) {
    if (m_failed)
        return false;
    skipWhitespace();
    const QByteArrayView rest(m_pos, m_end - m_pos);
    if (rest.startsWith("true")) {
        m_pos += 4;
        flag = true;
        return true;
    }
    if (rest.startsWith("false")) {
        m_pos += 5;
        flag = false;
        return true;
    }
    return fail(m_pos == m_end ? "内容提前结束" : "意外的字符");
}

bool JsonReader::readNull() {
    if (m_failed)
        return false;
    skipWhitespace();
    if (QByteArrayView(m_pos, m_end - m_pos).startsWith("null")) {
        m_pos += 4;
        return true;
    }
    return fail(m_pos == m_end ? "内容提前结束" : "意外的字符");
}

bool JsonReader::skipValue() {
    switch (peek()) {
    case Type::object: {
        if (!enterObject())
            return false;
        std::string name;
        while (nextMember(name)) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    }
    case Type::array:
        if (!enterArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    case Type::string:
        return readStringBytes(nullptr, nullptr);
    case Type::number: {
        JsonNumber number;
        return readNumber(number);
    }
    case Type::boolean: {
        bool flag;
        return readBool(flag);
    }
    case Type::null:
        return readNull();
    case Type::end:
        return fail("内容提前结束");
    }
    return false;
}

bool JsonReader::atEnd() {
    if (m_failed)
        return false;
    skipWhitespace();
    if (m_pos != m_end)
        return fail("数据之后还有多余的内容");
    return true;
}

} // namespace kelmo
