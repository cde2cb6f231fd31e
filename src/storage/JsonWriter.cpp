/*
 * Builds pretty-printed JSON text directly inside one growing QByteArray. Each writing method asks
 * room() for the most bytes it could need, writes through a raw pointer, then hands the end of its
 * output to advance(). As a result, grow() is the only place the array is resized and the pointers
 * are rebuilt. beforeValue() places commas, line breaks and indentation using three pieces of
 * shared state: the depth, whether the open container is still empty, and whether a name was just
 * written. Callers must pair each begin with its end and put name() before each value inside an
 * object; finish() then ends the text and hands the array over.
 */
#include "storage/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelmo {

// The array starts at no less than 64 bytes and is left uninitialised, since every byte before
// m_pos is written before it is read.
JsonWriter::JsonWriter(qsizetype reserve)
    : m_out(std::max<qsizetype>(reserve, 64), Qt::Uninitialized), m_pos(m_out.data()),
      m_limit(m_pos + m_out.size()) {}

// The new size is doubled, or just big enough if doubling is short: with 60 of 64 bytes used and
// 10 asked, it becomes max(128, 70) = 128. m_pos and m_limit are rebuilt from the offset because
// resize may move the data.
void JsonWriter::grow(qsizetype bytes) {
    const qsizetype size = m_pos - m_out.data();
    m_out.resize(std::max(2 * m_out.size(), size + bytes));
    m_pos = m_out.data() + size;
    m_limit = m_out.data() + m_out.size();
}

void JsonWriter::append(std::string_view text) {
    char* out = room(qsizetype(text.size()));
    std::memcpy(out, text.data(), text.size());
    advance(out + text.size());
}

void JsonWriter::newline() {
    // At depth 2 this writes a line feed and four spaces, five bytes in all.
    const qsizetype indent = 2 * m_depth;
    char* out = room(1 + indent);
    *out++ = '\n';
    std::memset(out, ' ', size_t(indent));
    advance(out + indent);
}

void JsonWriter::beforeValue() {
    // A value right after its name stays on the name's line, with no comma.
    if (m_afterName) {
        m_afterName = false;
        return;
    }
    // At depth 0 nothing precedes the top-level value.
    if (m_depth > 0) {
        if (!m_first)
            append(",");
        newline();
    }
    m_first = false;
}

void JsonWriter::name(std::string_view name) {
    beforeValue();
    // One quote, the name, then the four bytes quote, space, colon, space: size + 5. The name is
    // copied without escaping.
    char* out = room(qsizetype(name.size()) + 5);
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    std::memcpy(out, "\" : ", 4);
    advance(out + 4);
    m_afterName = true;
}

void JsonWriter::beginObject() {
    beforeValue();
    append("{");
    ++m_depth;
    m_first = true;
}

void JsonWriter::endObject() {
    // Depth drops before the line break, so the closing brace lines up with the line that opened
    // the object; an empty object stays "{}".
    --m_depth;
    if (!m_first)
        newline();
    append("}");
    // The finished object counts as an entry of its parent, so the next sibling gets a comma.
    m_first = false;
}

void JsonWriter::beginArray() {
    beforeValue();
    append("[");
    ++m_depth;
    m_first = true;
}

void JsonWriter::endArray() {
    --m_depth;
    if (!m_first)
        newline();
    append("]");
    m_first = false;
}

// UTF-16 to UTF-8 with JSON escapes in one pass. Control characters, the quote and the
// backslash are escaped; everything else is written as UTF-8. A lone surrogate, which UTF-8
// cannot hold, becomes U+FFFD as in QString::toUtf8.
void JsonWriter::appendString(const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    // Six bytes at most for one unit (an escaped control character), and the two quotes.
    char* out = room(6 * text.size() + 2);
    *out++ = '"';
    while (p < end) {
#ifdef __SSE2__
        // Eight units at a time while they are ASCII that needs no escape.
        while (end - p >= 8) {
            // Subtracting 0x20 wraps units below 0x20 to large values, and the XOR with 0x8000
            // lets the signed compare act as an unsigned one, so a lane is flagged when the unit
            // is above 0x7F or below 0x20.
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Units of 0x80 and above, or below 0x20, fall outside 0x20..0x7F once shifted.
            const __m128i shifted = _mm_sub_epi16(units, _mm_set1_epi16(0x20));
            const __m128i outside =
                _mm_cmpgt_epi16(_mm_xor_si128(shifted, _mm_set1_epi16(short(0x8000))),
                                _mm_set1_epi16(short(0x8000 + 0x5F)));
            const __m128i special =
                _mm_or_si128(outside, _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                                   _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
            // One flagged lane sends the block to the scalar code below, which takes a single unit
            // before this loop tries eight again.
            if (_mm_movemask_epi8(special) != 0)
                break;
            // Every unit is at most 0x7F, so saturating packing keeps each one exact; only the low
            // eight bytes are stored.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            out += 8;
            p += 8;
        }
#endif
        if (p == end)
            break;
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case u'"':
                *out++ = '"';
                break;
            case u'\\':
                *out++ = '\\';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\t':
                *out++ = 't';
                break;
            case u'\b':
                *out++ = 'b';
                break;
            case u'\f':
                *out++ = 'f';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xF];
            }
            continue;
        }
        // Two-byte UTF-8: U+00E9 gives 0xC3 0xA9.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
                // four bytes.
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            // U+FFFD then falls through to the three-byte form below.
            c = 0xFFFD;
        }
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    *out++ = '"';
    advance(out);
}

void JsonWriter::value(const QString& text) {
    beforeValue();
    appendString(text);
}

void JsonWriter::asciiValue(std::string_view text) {
    beforeValue();
    char* out = room(qsizetype(text.size()) + 2);
    *out++ = '"';
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = '"';
    advance(out);
}

void JsonWriter::value(qint64 integer) {
    beforeValue();
    constexpr qsizetype maxDigits = 24;
    char* out = room(maxDigits);
    // 24 bytes hold any qint64 (at most 20 characters with the sign), so to_chars always fits.
    advance(std::to_chars(out, out + maxDigits, integer).ptr);
}

void JsonWriter::value(double number) {
    Q_ASSERT(std::isfinite(number));
    beforeValue();
    // Negative zero equals zero and would read back as zero; writing it plainly keeps the
    // output stable across a round trip.
    if (number == 0)
        number = 0;
    constexpr qsizetype maxDigits = 32;
    char* out = room(maxDigits);
    advance(std::to_chars(out, out + maxDigits, number).ptr);
}

void JsonWriter::value(bool flag) {
    beforeValue();
    append(flag ? "true" : "false");
}

QByteArray JsonWriter::finish() {
    append("\n");
    // The array is cut to the bytes actually written, dropping room reserved ahead; the pointers
    // into it are cleared before it is moved out.
    m_out.truncate(m_pos - m_out.data());
    m_pos = m_limit = nullptr;
    return std::move(m_out);
}

} // namespace kelmo
