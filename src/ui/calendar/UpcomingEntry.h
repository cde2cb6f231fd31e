#pragma once

#include "model/DayItem.h"
#include "ui/lists/PlainButton.h"
#include "ui/lists/TextBlock.h"

#include <optional>
#include <utility>

namespace kelmo::ui {

// One entry of the upcoming-days panel: the item's title over its kind (and its lunar date when
// it recurs by the lunar calendar), and the countdown to its next occurrence on the right.
// Pressing it opens the item.
class UpcomingEntry : public PlainButton {
    Q_OBJECT
public:
    explicit UpcomingEntry(QWidget* parent = nullptr);

    // `countdown` is empty when the item has no next occurrence.
    void setEntry(const DayItem& item, const QString& countdown);
    const DayItem& item() const { return m_item; }
    const QString& countdownText() const { return m_countdown; }
    // "生日", or "生日 · 农历八月十五".
    const QString& kindLine() const { return m_kindLine; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& painter, const QRect& area, const QColor& color) override;

private:
    struct Layout {
        TextBlock title;
        qreal countdownWidth = 0;
        int height = 0;
    };
    // Laid out once per entry and width: the layout asks for sizes at a few widths, paints at
    // one, and a title narrower than the room is the same block at every wider width.
    const Layout& layoutFor(int width) const;

    DayItem m_item;
    QString m_countdown;
    QString m_kindLine;
    mutable std::optional<Layout> m_natural;
    mutable std::optional<std::pair<int, Layout>> m_fitted;
};

} // namespace kelmo::ui
