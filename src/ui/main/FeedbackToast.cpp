#include "ui/main/FeedbackToast.h"

#include "ui/main/DesktopCompositing.h"
#include "ui/style/AccessibleRole.h"
#include "ui/style/Appearance.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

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

FeedbackToast::FeedbackToast(QWidget* host) : QWidget(host), m_host(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // A notification named by its message: screen readers read it when it appears, and again
    // when the message changes in place.
    setAccessibleRole(this, QAccessible::Notification);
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
            updateLayer();
        }
    });
    host->installEventFilter(this);
    // Over a dialog only while the application is in front: behind another application's
    // window the capsule stays inside its own.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &FeedbackToast::updateLayer);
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
            setAccessibleName(m_message);
            setAccessibleDescription(m_message);
            place();
            update();
        }
        if (!m_presented || m_animation->endValue().toReal() < 1) {
            m_presented = true;
            updateLayer();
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

QRectF FeedbackToast::capsuleRect() const {
    return QRectF(QPointF(shadowMargin, shadowMargin), QSizeF(capsuleSize()));
}

QSize FeedbackToast::sizeHint() const {
    return capsuleSize().grownBy(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
}

void FeedbackToast::place() {
    QWidget* host = m_host;
    if (!host)
        return;
    const QSize size = sizeHint();
    const int restingTop = host->height() - bottomGap - capsuleSize().height() - shadowMargin;
    // Without reduced motion the capsule travels from just below the bottom edge. A floating
    // capsule would travel over whatever lies below the window, so it only fades.
    const int hiddenTop = host->height() - shadowMargin;
    const int top = m_reduceMotion || m_floating
                        ? restingTop
                        : qRound(hiddenTop + (restingTop - hiddenTop) * m_progress);
    const QPoint topLeft((host->width() - size.width()) / 2, top);
    if (!m_floating) {
        setGeometry(QRect(topLeft, size));
        return;
    }
    setGeometry(QRect(host->mapToGlobal(topLeft), size));
    if (m_opaque) {
        // A pixel wider than the capsule, so that its smoothed outline stays whole.
        const QRectF outline = capsuleRect().adjusted(-1.5, -1.5, 1.5, 1.5);
        QPainterPath shape;
        shape.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void FeedbackToast::updateLayer() {
    if (!m_host)
        return;
    // The host is placed into its window after the toast is made: follow the window it is in.
    QWidget* window = m_host->window();
    if (window != m_hostWindow) {
        if (m_hostWindow && m_hostWindow != m_host)
            m_hostWindow->removeEventFilter(this);
        m_hostWindow = window;
        window->installEventFilter(this);
    }
    QWidget* dialog = nullptr;
    if (m_presented && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* owner = modal ? modal->parentWidget() : nullptr; owner && !dialog;
             owner = owner->parentWidget())
            if (owner->window() == window)
                dialog = modal;
    }
    setFloating(dialog);
}

void FeedbackToast::setFloating(QWidget* dialog) {
    const bool visible = isVisible();
    const bool floating = dialog != nullptr;
    if (floating != m_floating) {
        m_floating = floating;
        if (floating) {
            m_opaque = !desktopBlendsTranslucentWindows();
            // On Wayland only a popup can be placed at a point; X11 window managers keep a
            // tool window above the window it belongs to.
            const Qt::WindowType kind =
                QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Qt::ToolTip
                                                                                     : Qt::Tool;
            setParent(m_hostWindow, kind | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                                        Qt::WindowDoesNotAcceptFocus |
                                        Qt::WindowTransparentForInput);
            setAttribute(Qt::WA_TranslucentBackground, !m_opaque);
            setAttribute(Qt::WA_ShowWithoutActivating);
        } else {
            setParent(m_host, Qt::Widget);
            setAttribute(Qt::WA_TranslucentBackground, false);
            m_opaque = false;
            clearMask();
        }
    }
    if (dialog != m_dialog) {
        if (m_dialog)
            m_dialog->removeEventFilter(this);
        m_dialog = dialog;
        if (dialog)
            dialog->installEventFilter(this);
    }
    if (floating) {
        create();
        // It belongs to the dialog, so the window manager keeps it above the dialog.
        if (windowHandle() && dialog->windowHandle())
            windowHandle()->setTransientParent(dialog->windowHandle());
    }
    place();
    update();
    if (visible) {
        show();
        raise();
    }
}

bool FeedbackToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    if (watched == m_hostWindow) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            // A dialog opens or closes over the window; it settles on screen afterwards.
            QTimer::singleShot(0, this, &FeedbackToast::updateLayer);
            break;
        case QEvent::Move:
            if (m_floating)
                place();
            break;
        default:
            break;
        }
    }
    // A dialog brought to the front may come over the capsule again: lift the capsule back.
    if (watched == m_dialog && m_floating && isVisible() &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show))
        raise();
    return QWidget::eventFilter(watched, event);
}

void FeedbackToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An opaque capsule has nothing to fade into; its outline is smoothed against the page the
    // dialog and the window share.
    painter.setOpacity(m_opaque ? 1.0 : m_progress);
    if (m_opaque)
        painter.fillRect(rect(), Ink::page());

    const QRectF capsule = capsuleRect();
    const qreal radius = capsule.height() / 2;

    // A soft shadow (black at 0.06 in total, blurred over 10, 4 down) built from concentric
    // capsules whose alpha adds up towards the centre. A floating capsule without translucency
    // has no room for it.
    constexpr int steps = 10;
    for (int i = m_opaque ? 0 : steps; i >= 1; --i) {
        const qreal grow = i;
        QPainterPath ring;
        ring.addRoundedRect(capsule.translated(0, 4).adjusted(-grow, -grow, grow, grow),
                            radius + grow, radius + grow);
        painter.fillPath(ring, QColor(0, 0, 0, qRound(255 * 0.06 / steps * 1.6)));
    }

    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, m_opaque ? Ink::over(material(), Ink::page()) : material());
    painter.setPen(QPen(Ink::withOpacity(Ink::primary(), m_opaque ? 0.18 : 0.06), 0.5));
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
