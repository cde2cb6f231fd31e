#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace kelmo::ui {

// The confirmation capsule at the bottom centre of its host, over all other content. It slides
// up from the bottom edge while fading in, and back; with reduced motion it only fades. While a
// dialog (the editor sheet, an alert) is open over the host's window, the capsule becomes a
// small window of its own above that dialog, at the same place, so the dialog never hides it.
class FeedbackToast : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackToast(QWidget* host);

    // Present text shows the toast (or changes its text in place); absent text removes it.
    void setMessage(const std::optional<QString>& message);
    QString message() const { return m_message; }
    // True from the moment a message arrives until the removal has finished.
    bool isPresented() const { return m_presented; }
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    // 0 hidden, 1 fully shown.
    qreal progress() const { return m_progress; }
    // True while the capsule is a window above a dialog.
    bool isFloating() const { return m_floating; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize capsuleSize() const;
    QRectF capsuleRect() const;
    void animateTo(qreal target);
    void place();
    // Floats above a dialog over the host's window, or goes back into the host.
    void updateLayer();
    void setFloating(QWidget* dialog);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_hostWindow;
    QPointer<QWidget> m_dialog;
    bool m_floating = false;
    // Floating on a desktop that cannot blend translucent windows: an opaque capsule, shaped
    // by a mask, without the shadow.
    bool m_opaque = false;
    QString m_message;
    bool m_presented = false;
    bool m_reduceMotion = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace kelmo::ui
