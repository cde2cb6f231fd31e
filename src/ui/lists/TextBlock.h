#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace kelmo::ui {

// A paragraph laid out at a width, wrapping between words and, for words longer than a line,
// anywhere. With a line limit the last line is cut with an ellipsis.
class TextBlock {
public:
    TextBlock() = default;
    TextBlock(const QString& text, const QFont& font, qreal width, int maxLines = 0);

    QSizeF size() const { return m_size; }
    int lineCount() const { return m_lineCount; }
    bool elided() const { return !m_elidedLast.isNull(); }
    // The text of each line as drawn, without its line break.
    QStringList lines() const;
    // Distance from the top to the first line's baseline.
    qreal firstBaseline() const { return m_firstBaseline; }
    // Width of the widest line (the block's natural width).
    qreal naturalWidth() const { return m_size.width(); }

    // Lines are aligned within `width` by `alignment` (left, right or centre).
    void draw(QPainter& painter, const QPointF& topLeft, Qt::Alignment alignment = Qt::AlignLeft,
              qreal width = -1) const;

private:
    void layOut(const QString& text, qreal width, int maxLines);

    std::shared_ptr<QTextLayout> m_layout;
    QFont m_font;
    int m_drawnLines = 0;
    int m_lineCount = 0;
    QString m_elidedLast;
    qreal m_elidedWidth = 0;
    qreal m_elidedY = 0;
    QSizeF m_size;
    qreal m_firstBaseline = 0;
};

} // namespace kelmo::ui
