/*
 * Draws one upcoming birthday or anniversary as a pressable entry: the wrapped title over a line
 * with the kind and any lunar date, and the countdown right-aligned on the title's first baseline.
 * setEntry stores the texts and drops both cached layouts. layoutFor lays the title out once at an
 * unbounded width and reuses that layout whenever it fits; only a narrower width gets a new
 * layout, cached for one width at a time. heightForWidth, the size hints and paintLabel all take
 * their geometry from layoutFor, so measured and painted heights agree.
 */
#include "ui/calendar/UpcomingEntry.h"

#include "ui/lists/ItemStatus.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QPainter>
#include <cmath>

namespace kelmo::ui {

namespace {
// Gap between the title block and the kind line; the height measure in layoutFor and the kind
// line's position in paintLabel both add it, so the two must stay in step.
constexpr int lineGap = 5;
// Space kept between the title's column and the countdown, reserved only when there is a
// countdown.
constexpr int countdownGap = 8;

QFont titleFont() {
    return Type::system(14);
}
QFont kindFont() {
    return Type::system(11);
}
QFont countdownFont() {
    return Type::system(15, Type::Weight::medium);
}
} // namespace

UpcomingEntry::UpcomingEntry(QWidget* parent) : PlainButton(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusRadius(6);
}

void UpcomingEntry::setEntry(const DayItem& item, const QString& countdown) {
    m_item = item;
    m_countdown = countdown;
    m_kindLine = title(item.kind);
    if (const QString lunar = lunarDateText(item); !lunar.isEmpty())
        m_kindLine += QStringLiteral(" · ") + lunar;
    // Both cached layouts depend on the title and countdown, so they are dropped here;
    // updateGeometry then makes the layout ask heightForWidth again.
    m_natural.reset();
    m_fitted.reset();
    // The accessible name joins title, kind line and countdown with Chinese commas, leaving the
    // countdown out when it is empty.
    QString name = DisplayText::line(item.title) + QStringLiteral("，") + m_kindLine;
    if (!countdown.isEmpty())
        name += QStringLiteral("，") + countdown;
    setAccessibleName(name);
    updateGeometry();
    update();
}

const UpcomingEntry::Layout& UpcomingEntry::layoutFor(int width) const {
    const auto measure = [this](qreal titleWidth, qreal countdownWidth) {
        Layout layout;
        layout.countdownWidth = countdownWidth;
        // The width is kept at least 1, so a room narrower than the countdown still gives a valid
        // block.
        layout.title = TextBlock(m_item.title, titleFont(), std::max<qreal>(1, titleWidth));
        // The text column is the title's rounded-up height, the gap and one kind line; the entry
        // is that or the countdown's line height, whichever is taller.
        const int textHeight = int(std::ceil(layout.title.size().height())) + lineGap +
                               QFontMetrics(kindFont()).height();
        layout.height = std::max(textHeight, QFontMetrics(countdownFont()).height());
        return layout;
    };
    if (!m_natural) {
        const qreal countdownWidth =
            m_countdown.isEmpty() ? 0
                                  : QFontMetricsF(countdownFont()).horizontalAdvance(m_countdown);
        // A width of 1 << 20 stands for no limit; this layout also records the countdown width
        // that every later call reuses.
        m_natural = measure(1 << 20, countdownWidth);
    }
    // Example: a 40 px countdown gives room = 48, so at width 200 the title gets 152 px; with no
    // countdown the title gets the whole width.
    const qreal room = m_natural->countdownWidth > 0 ? m_natural->countdownWidth + countdownGap : 0;
    // A title that fits keeps the unbounded layout at this and every wider width, so no new layout
    // is made.
    if (width - room >= std::ceil(m_natural->title.naturalWidth()))
        return *m_natural;
    // Only the last narrower width is cached; asking for a different one lays the title out again.
    if (!m_fitted || m_fitted->first != width)
        m_fitted.emplace(width, measure(width - room, m_natural->countdownWidth));
    return m_fitted->second;
}

int UpcomingEntry::heightForWidth(int width) const {
    return layoutFor(width).height;
}

QSize UpcomingEntry::sizeHint() const {
    // 240 px is the preferred width; once the entry is wider, the height follows its actual width
    // so the hint matches what is painted.
    return QSize(240, heightForWidth(std::max(width(), 240)));
}

// The height at a real width comes from heightForWidth; the minimum must not be that of a
// sliver, or a scroll area would reserve room for a title wrapped character by character.
QSize UpcomingEntry::minimumSizeHint() const {
    return QSize(80, heightForWidth(1 << 20));
}

void UpcomingEntry::paintLabel(QPainter& painter, const QRect& area, const QColor&) {
    const Layout& layout = layoutFor(area.width());
    // A pressed entry dims all three texts to 55% opacity.
    const qreal dim = isDown() ? 0.55 : 1.0;
    painter.setPen(Ink::withOpacity(Ink::primary(), dim));
    painter.setFont(titleFont());
    layout.title.draw(painter, area.topLeft());

    const QFontMetrics kind(kindFont());
    painter.setFont(kindFont());
    painter.setPen(Ink::withOpacity(Ink::secondary(), dim));
    // Same rounded-up title height plus gap as in layoutFor; drawText takes a baseline, hence the
    // ascent added below.
    const int kindTop = area.top() + int(std::ceil(layout.title.size().height())) + lineGap;
    painter.drawText(QPoint(area.left(), kindTop + kind.ascent()), m_kindLine);

    if (!m_countdown.isEmpty()) {
        // On the first text baseline of the title.
        painter.setFont(countdownFont());
        painter.setPen(Ink::withOpacity(Ink::accent(), dim));
        const qreal baseline = area.top() + layout.title.firstBaseline();
        // QRect::right() is one less than left + width, so adding 1 makes the countdown end
        // exactly at the area's edge.
        painter.drawText(QPointF(area.right() + 1 - layout.countdownWidth, baseline), m_countdown);
    }
}

} // namespace kelmo::ui
