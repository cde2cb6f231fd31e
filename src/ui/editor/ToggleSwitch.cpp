/*
 * Paints a check box as its label followed by a pill-shaped track with a round knob, on the left
 * when off and on the right when on. Both sizeHint and trackRect place the track from the label's
 * text width plus the gap, so the two must stay in step.
 */
#include "ui/editor/ToggleSwitch.h"

#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QPainter>

namespace kelmo::ui {

namespace {
constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int gap = 10;
constexpr int rowHeight = 22;
} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setFont(Type::system(13));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    // A 60-pixel label gives 60 + 10 + 32 + 2 = 104 by 22.
    return {fontMetrics().horizontalAdvance(text()) + gap + trackWidth + 2, rowHeight};
}

QRect ToggleSwitch::trackRect() const {
    const int x = fontMetrics().horizontalAdvance(text()) + gap;
    // The track is centred vertically. At the hinted height of 22 it starts at y = 2.
    return {x, (height() - trackHeight) / 2, trackWidth, trackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(isEnabled() ? Ink::primary() : Ink::tertiary());
    // The text box ends one gap before the track, so a long label is clipped rather than drawn
    // under the track.
    painter.drawText(QRect(0, 0, trackRect().left() - gap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track = QRectF(trackRect());
    const qreal radius = track.height() / 2;
    const bool dark = effectiveAppearance() == Appearance::dark;
    const QColor off = Ink::withOpacity(Ink::primary(), dark ? 0.2 : 0.12);
    QColor fill = isChecked() ? Ink::accent() : off;
    if (!isEnabled())
        fill = Ink::withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // The knob is the track height minus 4, which is 14, leaving 2 pixels around it. When on, its
    // left edge is the track's right edge minus 16.
    const qreal knob = track.height() - 4;
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.6), 2));
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}

} // namespace kelmo::ui
