#include "ui/lists/TextBlockEstimate.h"

#include "ui/lists/TextBlock.h"
#include "ui/style/DisplayText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelmo::ui {

TextBlockEstimate::TextBlockEstimate(const QFont& font)
    : m_metrics(font), m_lineHeight(lineHeight(font)),
      m_plane(std::make_unique<qint16[]>(0x10000)) {
    std::fill_n(m_plane.get(), 0x10000, unknown);
}

int TextBlockEstimate::lineHeight(const QFont& font) {
    return int(std::ceil(TextBlock(QStringLiteral("栖"), font, 1 << 20).size().height()));
}

qint32 TextBlockEstimate::learn(char32_t c) const {
    qint32 width;
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        width = lineBreak;
    else if (QChar::isHighSurrogate(c))
        width = surrogate;
    else if (QChar::requiresSurrogates(c))
        width = qint32(m_metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) * 64 + 0.5);
    else
        width = qint32(m_metrics.horizontalAdvance(QChar(char16_t(c))) * 64 + 0.5);
    // No glyph of a row's fonts comes near the 512 pixels a unit of the table can hold.
    width = std::min(width, qint32(std::numeric_limits<qint16>::max()));
    if (c > 0xffff)
        m_others.insert(c, width);
    else
        m_plane[c] = qint16(width);
    return width;
}

int TextBlockEstimate::lines(QStringView text, qreal width, int maxLines) const {
    if (maxLines == 1)
        return 1;
    const qint32 room = std::max(1, int(width * 64));
    // A TextBlock shows a bounded number of clusters of any text, and so does this count; a
    // shorter text needs no counting.
    if (text.size() <= DisplayText::maxClusters)
        return count<false>(text.utf16(), text.size(), room, maxLines);
    return count<true>(text.utf16(), text.size(), room, maxLines);
}

template <bool counted>
int TextBlockEstimate::count(const char16_t* units, qsizetype size, qint32 width,
                             int maxLines) const {
    const qint16* plane = m_plane.get();
    int lines = 1;
    qint32 x = 0;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        qint32 w = plane[c];
        if (w <= 0) [[unlikely]] {
            if (w == unknown)
                w = learn(c);
            if (w == lineBreak) {
                if (counted && ++shown > DisplayText::maxClusters)
                    break;
                if (c == u'\r' && i + 1 < size && units[i + 1] == u'\n')
                    ++i;
                if (++lines == maxLines)
                    return lines;
                x = 0;
                continue;
            }
            if (w == surrogate && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
                w = m_others.value(c, unknown);
                if (w == unknown)
                    w = learn(c);
            }
            if (w <= 0)
                continue;
        }
        if (counted && ++shown > DisplayText::maxClusters)
            break;
        x += w;
        // A character that does not fit starts the next line, and one wider than a whole line
        // sits alone on its own; blanks hang past the end of a line as they do when laid out.
        if (x > width && x != w && c != u' ') [[unlikely]] {
            if (++lines == maxLines)
                return lines;
            x = w;
        }
    }
    return lines;
}

} // namespace kelmo::ui
