#pragma once

#include "ui/lists/TextBlock.h"

#include <QColor>
#include <QLabel>
#include <functional>

namespace kelmo::ui {

// A text label whose colour is read at paint time (so it follows the appearance) and whose
// text wraps at any width, optionally to a limited number of lines with an ellipsis. It stays
// a QLabel so that screen readers read its whole text, also the part that is cut off.
class InkLabel : public QLabel {
    Q_OBJECT
public:
    explicit InkLabel(QWidget* parent = nullptr);
    InkLabel(const QFont& font, std::function<QColor()> color, QWidget* parent = nullptr);

    void setColor(std::function<QColor()> color);
    // 0 for no limit.
    void setMaxLines(int lines);
    // Keeps the text on one line, cut with an ellipsis when the label is too narrow.
    void setSingleLine(bool singleLine);
    // A shorter text drawn in place of the whole one when the label is too narrow for that,
    // itself cut when it does not fit either; empty for none. The label's text stays whole,
    // for screen readers.
    void setShortText(const QString& text);

    // The text as drawn at the label's width, an ellipsis included.
    QString shownText() const;
    // How wide the drawn text is when the label may be at most `room` wide (0 for no room):
    // the label's width that shows just that.
    int shownWidth(int room) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_singleLine; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TextBlock& block(int width) const;
    // The size of the text on as few lines as it can take.
    QSizeF naturalSize() const;

    std::function<QColor()> m_color;
    int m_maxLines = 0;
    bool m_singleLine = false;
    QString m_shortText;
    mutable TextBlock m_block;
    mutable QString m_blockText;
    mutable QFont m_blockFont;
    mutable int m_blockWidth = -1;
    mutable TextBlock m_naturalBlock;
    mutable QSizeF m_natural;
    mutable QString m_naturalText;
    mutable QFont m_naturalFont;
};

} // namespace kelmo::ui
