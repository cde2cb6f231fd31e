#include "storage/JsonReader.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelmo {

// Why the plain bytes of a string ended.
enum class JsonReader::Stop { quote, backslash, control, invalid, endOfText, limit };

namespace {

using Stop = JsonReader::Stop;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

const unsigned char* bytes(const char* p) {
    return reinterpret_cast<const unsigned char*>(p);
}

// Reads the plain bytes of a string from `p`, checking them as UTF-8 and, when `Write`, decoding
// them into UTF-16 at `out`. Stops with `p` at the first quote, backslash or control byte, at
// the first byte of an invalid sequence (truncated, overlong, a surrogate, beyond U+10FFFF), at
// `end`, or at the first sequence that starts at or after `limit` (no later than `end`).
// Writes one unit or fewer per byte read, and may write up to 16 units beyond them that are
// left over from writing sixteen at a time: the room at `out` must allow for both.
template <bool Write>
Stop decodePlain(const unsigned char*& p, const unsigned char* const limit,
                 const unsigned char* const end, char16_t*& out) {
    while (true) {
        if (p >= limit)
            return p == end ? Stop::endOfText : Stop::limit;
        const unsigned c = *p;
        if (c < 0x80) {
#ifdef __SSE2__
            // Sixteen bytes at a time while they are plain ASCII.
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i backslash = _mm_set1_epi8('\\');
            const __m128i lastControl = _mm_set1_epi8(0x1F);
            while (end - p >= 16 && p < limit) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i stops = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                    _mm_cmpeq_epi8(_mm_max_epu8(chunk, lastControl), lastControl));
                const unsigned special =
                    unsigned(_mm_movemask_epi8(stops)) | unsigned(_mm_movemask_epi8(chunk));
                if constexpr (Write) {
                    const __m128i zero = _mm_setzero_si128();
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                     _mm_unpacklo_epi8(chunk, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                                     _mm_unpackhi_epi8(chunk, zero));
                }
                const int plain = special == 0 ? 16 : std::countr_zero(special);
                p += plain;
                if constexpr (Write)
                    out += plain;
                if (plain < 16)
                    break;
            }
#endif
            unsigned byte = 0;
            while (p < limit && (byte = *p) < 0x80) {
                if (byte == '"')
                    return Stop::quote;
                if (byte == '\\')
                    return Stop::backslash;
                if (byte < 0x20)
                    return Stop::control;
                if constexpr (Write)
                    *out++ = char16_t(byte);
                ++p;
            }
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            // Runs of three-byte sequences (most Chinese text), four bytes read at a time.
            while (end - p >= 4 && p < limit) {
                quint32 word;
                std::memcpy(&word, p, 4);
                word = qFromLittleEndian(word);
                if ((word & 0x00C0C0F0u) != 0x008080E0u)
                    break;
                const char32_t unit =
                    ((word & 0x0Fu) << 12) | ((word & 0x3F00u) >> 2) | ((word >> 16) & 0x3Fu);
                if (unit < 0x800 || (unit & 0xF800) == 0xD800)
                    break; // overlong, or a surrogate: reported below
                if constexpr (Write)
                    *out++ = char16_t(unit);
                p += 3;
            }
            if (p >= limit || *p < 0xE0 || *p > 0xEF)
                continue;
            if (end - p < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
                return Stop::invalid;
            const char32_t unit = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (unit < 0x800 || (unit & 0xF800) == 0xD800) // overlong, or a surrogate
                return Stop::invalid;
            if constexpr (Write)
                *out++ = char16_t(unit);
            p += 3;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !isContinuation(p[1]))
                return Stop::invalid;
            if constexpr (Write)
                *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) ||
                !isContinuation(p[3]))
                return Stop::invalid;
            const char32_t code = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) |
                                  ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (code < 0x10000 || code > 0x10FFFF) // overlong, or beyond Unicode
                return Stop::invalid;
            if constexpr (Write) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            }
            p += 4;
        } else {
            return Stop::invalid; // a continuation byte without a lead, or a lead never valid
        }
    }
}

// Input bytes decoded per round into the reader's buffer, and the room that needs.
constexpr qsizetype chunkBytes = 16 * 1024;
constexpr size_t chunkUnits = chunkBytes + 32;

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

void appendUtf16(QString& out, char32_t c) {
    if (c >= 0x10000) {
        out.append(QChar::highSurrogate(c));
        out.append(QChar::lowSurrogate(c));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

std::optional<qint64> exactInteger(double value) {
    // 2^63 is exactly representable; every double below it in magnitude that has no fraction
    // converts exactly.
    constexpr double int64Bound = 9223372036854775808.0;
    if (std::trunc(value) != value || value < -int64Bound || value >= int64Bound)
        return std::nullopt;
    return qint64(value);
}

} // namespace

std::optional<QString> decodeUtf8(std::string_view utf8) {
    // Room for one unit per byte and the sixteen the decoder may write beyond.
    std::u16string units(utf8.size() + 16, u'\0');
    const unsigned char* p = bytes(utf8.data());
    const unsigned char* const end = p + utf8.size();
    char16_t* out = units.data();
    while (true) {
        // Quotes, backslashes and control characters are plain characters here.
        const Stop stop = decodePlain<true>(p, end, end, out);
        if (stop == Stop::endOfText)
            break;
        if (stop == Stop::invalid)
            return std::nullopt;
        *out++ = *p++;
    }
    return QString(reinterpret_cast<const QChar*>(units.data()), out - units.data());
}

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

void JsonReader::skipSpaces() {
#ifdef __SSE2__
    // Pretty-printed text has a line break and indentation before every member.
    while (m_end - m_pos >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pos));
        const __m128i space =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
        const unsigned other = ~unsigned(_mm_movemask_epi8(space)) & 0xFFFFu;
        if (other != 0) {
            m_pos += std::countr_zero(other);
            return;
        }
        m_pos += 16;
    }
#endif
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
}

bool JsonReader::failExpected() {
    return fail(m_pos < m_end ? "意外的字符" : "内容提前结束");
}

bool JsonReader::enterObject() {
    if (m_failed || !expect('{'))
        return false;
    if (m_depth == maxDepth)
        return fail("嵌套层数过多");
    m_first[m_depth++] = true;
    return true;
}

bool JsonReader::enterArray() {
    if (m_failed || !expect('['))
        return false;
    if (m_depth == maxDepth)
        return fail("嵌套层数过多");
    m_first[m_depth++] = true;
    return true;
}

bool JsonReader::nextMember(std::string_view& name) {
    if (m_failed || m_depth == 0)
        return false;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == '}') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (!m_first[m_depth - 1]) {
        if (!expect(','))
            return false;
        skipWhitespace();
    }
    m_first[m_depth - 1] = false;
    if (m_pos == m_end || *m_pos != '"')
        return fail(m_pos == m_end ? "内容提前结束" : "这里应是成员名称");
    if (!readStringBytes(&name))
        return false;
    return expect(':');
}

bool JsonReader::nextElement() {
    if (m_failed || m_depth == 0)
        return false;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (!m_first[m_depth - 1] && !expect(','))
        return false;
    m_first[m_depth - 1] = false;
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

// Reads the escape at m_pos (which is at its backslash) as one character.
bool JsonReader::readEscape(char32_t& unit) {
    ++m_pos;
    if (m_pos == m_end)
        return fail("字符串没有结束");
    const char escape = *m_pos++;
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
    // A lone surrogate names no character and UTF-8 cannot hold it: it reads as U+FFFD, so the
    // text in memory is the text the next save writes.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        unit = 0xFFFD;
    return true;
}

// After the plain bytes of a string stopped at m_pos for `stop`: true at an escape, which the
// caller reads next; false at the closing quote (read) or at an error (recorded).
bool JsonReader::atEscape(Stop stop) {
    switch (stop) {
    case Stop::backslash:
        return true;
    case Stop::quote:
        ++m_pos;
        return false;
    case Stop::control:
        return fail("字符串中有未转义的控制字符");
    case Stop::invalid:
        return fail("无效的 UTF-8 编码");
    case Stop::endOfText:
    case Stop::limit:
        break;
    }
    return fail("字符串没有结束");
}

bool JsonReader::readString(QString& text) {
    if (peek() != Type::string)
        return fail(m_pos == m_end ? "内容提前结束" : "这里应是字符串");
    ++m_pos; // opening quote
    // Decoded a chunk at a time into one buffer kept by the reader, then copied into a string of
    // the exact length: most strings fit one chunk and cost one allocation.
    if (m_units.empty())
        m_units.resize(chunkUnits);
    text = QString();
    const unsigned char* const end = bytes(m_end);
    while (true) {
        const unsigned char* p = bytes(m_pos);
        char16_t* out = m_units.data();
        const Stop stop = decodePlain<true>(p, std::min(end, p + chunkBytes), end, out);
        m_pos = reinterpret_cast<const char*>(p);
        const qsizetype count = out - m_units.data();
        if (count > 0) {
            if (text.isNull())
                text = QString(reinterpret_cast<const QChar*>(m_units.data()), count);
            else
                text.append(reinterpret_cast<const QChar*>(m_units.data()), count);
        }
        if (stop == Stop::limit)
            continue;
        if (!atEscape(stop))
            return !m_failed;
        char32_t unit = 0;
        if (!readEscape(unit))
            return false;
        appendUtf16(text, unit);
    }
}

bool JsonReader::readString(std::string_view& utf8) {
    if (peek() != Type::string)
        return fail(m_pos == m_end ? "内容提前结束" : "这里应是字符串");
    return readStringBytes(&utf8);
}

// Reads the string at m_pos (at its opening quote) into `utf8`, or only checks it when null.
// Text without escapes is viewed where it stands; other text is put together in m_scratch.
bool JsonReader::readStringBytes(std::string_view* utf8) {
    ++m_pos; // opening quote
    const unsigned char* const end = bytes(m_end);
    bool escaped = false;
    while (true) {
        const char* const run = m_pos;
        const unsigned char* p = bytes(m_pos);
        char16_t* nowhere = nullptr;
        const Stop stop = decodePlain<false>(p, end, end, nowhere);
        m_pos = reinterpret_cast<const char*>(p);
        if (!escaped && stop == Stop::quote) {
            if (utf8)
                *utf8 = std::string_view(run, size_t(m_pos - run));
            ++m_pos;
            return true;
        }
        if (utf8) {
            if (!escaped)
                m_scratch.clear();
            m_scratch.append(run, m_pos);
        }
        escaped = true;
        if (!atEscape(stop)) {
            if (utf8 && !m_failed)
                *utf8 = m_scratch;
            return !m_failed;
        }
        char32_t unit = 0;
        if (!readEscape(unit))
            return false;
        if (utf8)
            appendUtf8(m_scratch, unit);
    }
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
    // Up to 18 digits cannot overflow: most numbers of a data file are read here.
    const bool negative = *start == '-';
    if (integral && p - start - negative <= 18) {
        qint64 integer = 0;
        for (const char* digit = start + negative; digit < p; ++digit)
            integer = integer * 10 + (*digit - '0');
        if (negative)
            integer = -integer;
        number.value = double(integer);
        number.integer = integer;
        m_pos = p;
        return true;
    }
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
    if (startsWith("true")) {
        m_pos += 4;
        flag = true;
        return true;
    }
    if (startsWith("false")) {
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
    if (startsWith("null")) {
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
        std::string_view name;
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
        return readStringBytes(nullptr);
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
