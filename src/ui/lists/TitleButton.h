#pragma once

#include "ui/lists/PlainButton.h"
#include "ui/lists/TextBlock.h"

namespace kelmo::ui {

class SymbolMark;

// The title line of an item row: the wrapped title and, for an important item, the orange
// star on its first baseline. Pressing it anywhere opens the item.
class TitleButton : public PlainButton {
    Q_OBJECT
public:
    explicit TitleButton(QWidget* parent = nullptr);

    // Lays the title out within `width`; returns the size the line takes.
    QSize setTitle(const QString& title, const QFont& font, bool important, int width);
    SymbolMark* star() const { return m_star; }

    QSize sizeHint() const override { return m_size; }

protected:
    void paintLabel(QPainter& painter, const QRect& area, const QColor& color) override;

private:
    TextBlock m_block;
    SymbolMark* m_star;
    QSize m_size;
};

} // namespace kelmo::ui
