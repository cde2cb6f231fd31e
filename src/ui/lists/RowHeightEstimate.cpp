#include "ui/lists/RowHeightEstimate.h"

#include "ui/lists/ItemRowMetrics.h"

#include <QFontMetrics>
#include <cmath>

namespace kelmo::ui {

RowHeightEstimate::RowHeightEstimate(bool compact) {
    const QFont title = RowMetrics::titleFont(compact, false);
    m_titlePixels = title.pixelSize();
    m_titleLine = QFontMetrics(title).height();
    m_statusLine = std::max(QFontMetrics(RowMetrics::statusFont()).height(),
                            QFontMetrics(RowMetrics::countdownFont()).height());
    m_noteLine = QFontMetrics(RowMetrics::noteFont()).height();
}

int RowHeightEstimate::lines(const QString& text, qreal pixels, int width, int maxLines) const {
    // Most titles fit on one line even if every character took a full em.
    if (text.size() * pixels <= width && !text.contains(u'\n'))
        return 1;
    // A text too long for its lines even in narrow characters takes them all.
    if (maxLines > 0 && text.size() * pixels * 0.55 > maxLines * width)
        return maxLines;
    // Han characters and other wide forms take a full em; everything else about half of one.
    int count = 1;
    qreal x = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            ++count;
            x = 0;
            continue;
        }
        x += c.unicode() >= 0x2e80 ? pixels : pixels * 0.55;
        if (x > width) {
            ++count;
            x = c.unicode() >= 0x2e80 ? pixels : pixels * 0.55;
        }
        if (maxLines > 0 && count >= maxLines)
            return maxLines;
    }
    return count;
}

int RowHeightEstimate::operator()(const DayItem& item, int rowWidth, const Day& today) const {
    const int column = RowMetrics::textColumnWidth(rowWidth);
    const int titleWidth =
        column - (item.important ? RowMetrics::starSpacing + RowMetrics::starPixels : 0);
    int height = lines(item.title, m_titlePixels, titleWidth, 0) * m_titleLine;
    height += RowMetrics::lineSpacing + m_statusLine;
    if (item.kind == ItemKind::anniversary && item.day && *item.day <= today)
        height += RowMetrics::lineSpacing + m_statusLine;
    if (!item.note.isEmpty())
        height += RowMetrics::lineSpacing +
                  lines(item.note, 12, column, RowMetrics::noteLines) * m_noteLine;
    return std::max(RowMetrics::minimumHeight, height);
}

} // namespace kelmo::ui
