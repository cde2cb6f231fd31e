#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>
#include <memory>

namespace kelmo::ui {

// How tall a TextBlock of a text would be, worked out without shaping or laying anything out:
// each character takes the font's own advance for it, lines break at the text's line breaks
// and wherever the next character would not fit, and each line is as tall as a line of the
// font. That is the layout exactly for Chinese text; where words move whole onto the next
// line, or characters join into one glyph, the count may be a line off. For the many items a
// list has not laid out; anything on screen is laid out for real.
class TextBlockEstimate {
public:
    explicit TextBlockEstimate(const QFont& font);

    // The lines of `text` at `width`, at most `maxLines` of them (0 for no limit); an empty
    // text takes one line, as a TextBlock counts it.
    int lines(QStringView text, qreal width, int maxLines = 0) const;
    int height(QStringView text, qreal width, int maxLines = 0) const {
        return lines(text, width, maxLines) * m_lineHeight;
    }
    // The height of one line of the font as a TextBlock lays it out.
    int lineHeight() const { return m_lineHeight; }
    static int lineHeight(const QFont& font);

private:
    // What a code point is to the count: its advance in 64ths of a pixel (0 for a mark or a
    // joiner, which take no room of their own), or one of the negative values below.
    static constexpr qint16 unknown = -1;
    static constexpr qint16 lineBreak = -2;
    static constexpr qint16 surrogate = -3;
    qint32 learn(char32_t c) const;
    template <bool counted>
    int count(const char16_t* units, qsizetype size, qint32 width, int maxLines) const;

    QFontMetricsF m_metrics;
    int m_lineHeight;
    // What the code points met so far are: those of the first plane, where nearly every text
    // lies, in a table read once a character; the others, which the table would make 17
    // times as large, by a look-up.
    std::unique_ptr<qint16[]> m_plane;
    mutable QHash<char32_t, qint32> m_others;
};

} // namespace kelmo::ui
