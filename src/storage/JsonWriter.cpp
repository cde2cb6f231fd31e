#include "storage/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace kelmo {

namespace {

void appendEscaped(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    qsizetype plainStart = 0;
    auto flush = [&](qsizetype upTo) {
        out.append(utf8.constData() + plainStart, upTo - plainStart);
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        flush(i);
        plainStart = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    flush(utf8.size());
    out.append('"');
}

} // namespace

JsonWriter::JsonWriter(qsizetype reserve) {
    m_out.reserve(reserve);
}

void JsonWriter::newline() {
    m_out.append('\n');
    m_out.append(QByteArray(2 * m_depth, ' '));
}

void JsonWriter::beforeValue() {
    if (m_afterName) {
        m_afterName = false;
        return;
    }
    if (m_depth > 0) {
        if (!m_first)
            m_out.append(',');
        newline();
    }
    m_first = false;
}

void JsonWriter::name(const char* name) {
    beforeValue();
    m_out.append('"');
    m_out.append(name);
    m_out.append("\" : ");
    m_afterName = true;
}

void JsonWriter::beginObject() {
    beforeValue();
    m_out.append('{');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endObject() {
    --m_depth;
    if (!m_first)
        newline();
    m_out.append('}');
    m_first = false;
}

void JsonWriter::beginArray() {
    beforeValue();
    m_out.append('[');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endArray() {
    --m_depth;
    if (!m_first)
        newline();
    m_out.append(']');
    m_first = false;
}

void JsonWriter::value(const QString& text) {
    beforeValue();
    appendEscaped(m_out, text);
}

void JsonWriter::value(qint64 integer) {
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
    m_out.append(buffer, result.ptr - buffer);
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
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::value(bool flag) {
    beforeValue();
    m_out.append(flag ? "true" : "false");
}

QByteArray JsonWriter::finish() {
    m_out.append('\n');
    return std::move(m_out);
}

} // namespace kelmo
