#include "ui/main/FeedbackToast.h"

#include "ui/style/Appearance.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kelmo::ui {

namespace {
constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 12;
constexpr int symbolGap = 6;
constexpr int bottomGap = 24;
// Room around the capsule for its shadow (blur 10, 4 down).
constexpr int shadowMargin = 16;
constexpr int textPixels = 13;
constexpr int showMilliseconds = 180;
constexpr int hideMilliseconds = 250;

QFont textFont() {
    return Type::system(textPixels, Type::Weight::medium);
}
int symbolPixels() {
    return textPixels + 3;
}

// The translucent material behind the capsule's text.
QColor material() {
    return effectiveAppearance() == Appearance::dark ? QColor(44, 48, 45, 235)
                                                     : QColor(255, 255, 255, 225);
}
} // namespace

FeedbackToast::FeedbackToast(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("提示"));
    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        place();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_progress <= 0) {
            m_presented = false;
            hide();
        }
    });
    parent->installEventFilter(this);
    hide();
}

void FeedbackToast::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    place();
}

void FeedbackToast::setMessage(const std::optional<QString>& message) {
    if (message) {
        if (m_message != *message) {
            m_message = *message;
            setAccessibleDescription(m_message);
            place();
            update();
        }
        if (!m_presented || m_animation->endValue().toReal() < 1) {
            m_presented = true;
            show();
            raise();
            animateTo(1);
        }
    } else if (m_presented && m_animation->endValue().toReal() > 0) {
        animateTo(0);
    }
}

void FeedbackToast::animateTo(qreal target) {
    m_animation->stop();
    const bool showing = target > 0;
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->setDuration(showing ? showMilliseconds : hideMilliseconds);
    m_animation->setEasingCurve(showing ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    m_animation->start();
}

QSize FeedbackToast::capsuleSize() const {
    const QFontMetrics metrics(textFont());
    const int width =
        2 * horizontalPadding + symbolPixels() + symbolGap + metrics.horizontalAdvance(m_message);
    const int height = 2 * verticalPadding + std::max(metrics.height(), symbolPixels());
    return {width, height};
}

QSize FeedbackToast::sizeHint() const {
    return capsuleSize().grownBy(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
}

void FeedbackToast::place() {
    QWidget* host = parentWidget();
    if (!host)
        return;
    const QSize size = sizeHint();
    const int restingTop = host->height() - bottomGap - capsuleSize().height() - shadowMargin;
    // Without reduced motion the capsule travels from just below the bottom edge.
    const int hiddenTop = host->height() - shadowMargin;
    const int top =
        m_reduceMotion ? restingTop : qRound(hiddenTop + (restingTop - hiddenTop) * m_progress);
    setGeometry((host->width() - size.width()) / 2, top, size.width(), size.height());
}

bool FeedbackToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void FeedbackToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_progress);

    const QRectF capsule(QPointF(shadowMargin, shadowMargin), QSizeF(capsuleSize()));
    const qreal radius = capsule.height() / 2;

    // A soft shadow (black at 0.06 in total, blurred over 10, 4 down) built from concentric
    // capsules whose alpha adds up towards the centre.
    constexpr int steps = 10;
    for (int i = steps; i >= 1; --i) {
        const qreal grow = i;
        QPainterPath ring;
        ring.addRoundedRect(capsule.translated(0, 4).adjusted(-grow, -grow, grow, grow),
                            radius + grow, radius + grow);
        painter.fillPath(ring, QColor(0, 0, 0, qRound(255 * 0.06 / steps * 1.6)));
    }

    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, material());
    painter.setPen(QPen(Ink::withOpacity(Ink::primary(), 0.06), 0.5));
    painter.drawPath(shape);

    const QRectF content =
        capsule.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    painter.setPen(Ink::primary());
    Symbols::draw(painter, QRectF(content.left(), content.top(), symbolPixels(), content.height()),
                  QStringLiteral("checkmark.circle.fill"), symbolPixels());
    painter.setFont(textFont());
    painter.drawText(content.adjusted(symbolPixels() + symbolGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace kelmo::ui
