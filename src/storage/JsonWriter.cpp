#include "storage/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace kelmo {

JsonWriter::JsonWriter(qsizetype reserve) {
    m_out.reserve(size_t(reserve));
}

void JsonWriter::newline() {
    m_out.push_back('\n');
    m_out.append(size_t(2 * m_depth), ' ');
}

void JsonWriter::beforeValue() {
    if (m_afterName) {
        m_afterName = false;
        return;
    }
    if (m_depth > 0) {
        if (!m_first)
            m_out.push_back(',');
        newline();
    }
    m_first = false;
}

void JsonWriter::name(std::string_view name) {
    beforeValue();
    m_out.push_back('"');
    m_out.append(name);
    m_out.append("\" : ");
    m_afterName = true;
}

void JsonWriter::beginObject() {
    beforeValue();
    m_out.push_back('{');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endObject() {
    --m_depth;
    if (!m_first)
        newline();
    m_out.push_back('}');
    m_first = false;
}

void JsonWriter::beginArray() {
    beforeValue();
    m_out.push_back('[');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endArray() {
    --m_depth;
    if (!m_first)
        newline();
    m_out.push_back(']');
    m_first = false;
}

// UTF-16 to UTF-8 with JSON escapes in one pass. Control characters, the quote and the
// backslash are escaped; everything else is written as UTF-8. A lone surrogate, which UTF-8
// cannot hold, becomes U+FFFD as in QString::toUtf8.
void JsonWriter::appendString(const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    m_out.push_back('"');
    while (p < end) {
        const char16_t* plain = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
            ++p;
        if (p != plain) {
            const size_t at = m_out.size();
            m_out.resize(at + size_t(p - plain));
            char* out = m_out.data() + at;
            for (const char16_t* q = plain; q < p; ++q)
                *out++ = char(*q);
        }
        if (p == end)
            break;
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case u'"':
                m_out.append("\\\"");
                break;
            case u'\\':
                m_out.append("\\\\");
                break;
            case u'\n':
                m_out.append("\\n");
                break;
            case u'\r':
                m_out.append("\\r");
                break;
            case u'\t':
                m_out.append("\\t");
                break;
            case u'\b':
                m_out.append("\\b");
                break;
            case u'\f':
                m_out.append("\\f");
                break;
            default:
                m_out.append({'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]});
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            m_out.append({char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))});
        } else if (c < 0x10000) {
            m_out.append(
                {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))});
        } else {
            m_out.append({char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                          char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))});
        }
    }
    m_out.push_back('"');
}

void JsonWriter::value(const QString& text) {
    beforeValue();
    appendString(text);
}

void JsonWriter::value(qint64 integer) {
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
    m_out.append(buffer, result.ptr);
}

void JsonWriter::value(double number) {
    Q_ASSERT(std::isfinite(number));
    beforeValue();
    // Negative zero equals zero and would read back as zero; writing it plainly keeps the
    // output stable across a round trip.
    if (number == 0)
        number = 0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr);
}

void JsonWriter::value(bool flag) {
    beforeValue();
    m_out.append(flag ? "true" : "false");
}

QByteArray JsonWriter::finish() {
    m_out.push_back('\n');
    return QByteArray(m_out.data(), qsizetype(m_out.size()));
}

} // namespace kelmo
