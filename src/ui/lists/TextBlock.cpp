#include "ui/lists/TextBlock.h"

#include "ui/style/DisplayText.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace kelmo::ui {

namespace {
// QTextLayout breaks lines only at Unicode line separators.
QString withLineSeparators(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    return text;
}

// The last line shown of a text that goes on after it: the rest of its paragraph, cut with an
// ellipsis where it stops fitting. When the paragraph fits but more lines follow it, the
// ellipsis still says that the text goes on; the next lines are never joined onto this one.
QString lastLine(QStringView text, qsizetype start, const QFontMetricsF& metrics, qreal width) {
    const QString ellipsis(QChar(0x2026));
    const qsizetype breakAt = text.indexOf(QChar::LineSeparator, start);
    const qsizetype end = breakAt < 0 ? text.size() : breakAt;
    const QString paragraph = text.sliced(start, end - start).toString();
    if (breakAt < 0)
        return metrics.elidedText(paragraph, Qt::ElideRight, width);
    if (metrics.horizontalAdvance(paragraph + ellipsis) <= width)
        return paragraph + ellipsis;
    QString cut =
        metrics.elidedText(paragraph, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    if (!cut.endsWith(ellipsis))
        cut += ellipsis;
    return cut;
}
} // namespace

TextBlock::TextBlock(const QString& text, const QFont& font, qreal width, int maxLines)
    : m_font(font) {
    width = std::max<qreal>(width, 1);
    // A few lines show only the beginning of a long text (a note of thousands of characters):
    // lay out no more than can fit, counting every character as a quarter of an em at least,
    // and more only when narrower characters left the lines unfilled.
    qsizetype clusters = DisplayText::maxClusters;
    if (maxLines > 0) {
        const qreal em = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        clusters =
            std::min(clusters, qsizetype(maxLines * (width / std::max<qreal>(1, em / 4) + 2)));
    }
    for (;;) {
        const DisplayText::Shown shown = DisplayText::shortened(text, clusters);
        layOut(shown.cut ? shown.text + QChar(0x2026) : shown.text, width, maxLines);
        if (!shown.cut || elided() || clusters >= DisplayText::maxClusters)
            return;
        *this = TextBlock();
        m_font = font;
        clusters = std::min(clusters * 4, DisplayText::maxClusters);
    }
}

void TextBlock::layOut(const QString& text, qreal width, int maxLines) {
    m_layout = std::make_shared<QTextLayout>(withLineSeparators(text), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);

    const QFontMetricsF metrics(m_font);
    qreal y = 0;
    qreal widest = 0;
    m_layout->beginLayout();
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++m_lineCount;
        if (maxLines > 0 && m_lineCount == maxLines) {
            // Is there anything after this line? Then this line shows the rest, elided.
            const int restStart = line.textStart();
            const int restEnd = restStart + line.textLength();
            if (restEnd < m_layout->text().size()) {
                m_elidedLast = lastLine(m_layout->text(), restStart, metrics, width);
                m_elidedWidth = metrics.horizontalAdvance(m_elidedLast);
                m_elidedY = y;
                widest = std::max(widest, m_elidedWidth);
                line.setPosition(QPointF(0, y));
                if (m_lineCount == 1)
                    m_firstBaseline = line.ascent();
                y += line.height();
                break;
            }
        }
        line.setPosition(QPointF(0, y));
        if (m_lineCount == 1)
            m_firstBaseline = line.ascent();
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++m_drawnLines;
        // A text ending in a line break has one more, empty line: not one to show.
        if (maxLines > 0 && m_lineCount == maxLines)
            break;
    }
    m_layout->endLayout();
    if (m_lineCount == 0) {
        y = metrics.height();
        m_firstBaseline = metrics.ascent();
    }
    m_size = QSizeF(std::ceil(widest), std::ceil(y));
}

QStringList TextBlock::lines() const {
    QStringList lines;
    if (!m_layout)
        return lines;
    for (int i = 0; i < m_drawnLines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        QString text = m_layout->text().mid(line.textStart(), line.textLength());
        if (text.endsWith(QChar::LineSeparator))
            text.chop(1);
        lines << text;
    }
    if (!m_elidedLast.isNull())
        lines << m_elidedLast;
    return lines;
}

void TextBlock::draw(QPainter& painter, const QPointF& topLeft, Qt::Alignment alignment,
                     qreal width) const {
    if (!m_layout)
        return;
    if (width < 0)
        width = m_size.width();
    auto offset = [&](qreal lineWidth) -> qreal {
        if (alignment & Qt::AlignHCenter)
            return (width - lineWidth) / 2;
        if (alignment & Qt::AlignRight)
            return width - lineWidth;
        return 0;
    };
    for (int i = 0; i < m_drawnLines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        line.draw(&painter, topLeft + QPointF(offset(line.naturalTextWidth()), 0));
    }
    if (!m_elidedLast.isNull()) {
        const QTextLine line = m_layout->lineAt(m_drawnLines);
        painter.setFont(m_font);
        painter.drawText(topLeft + QPointF(offset(m_elidedWidth), m_elidedY + line.ascent()),
                         m_elidedLast);
    }
}

} // namespace kelmo::ui
