#pragma once

#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace kelmo::ui {

// The confirmation capsule at the bottom centre of its parent, over all other content. It
// slides up from the bottom edge while fading in, and back; with reduced motion it only fades.
class FeedbackToast : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackToast(QWidget* parent);

    // Present text shows the toast (or changes its text in place); absent text removes it.
    void setMessage(const std::optional<QString>& message);
    QString message() const { return m_message; }
    // True from the moment a message arrives until the removal has finished.
    bool isPresented() const { return m_presented; }
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    // 0 hidden, 1 fully shown.
    qreal progress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize capsuleSize() const;
    void animateTo(qreal target);
    void place();

    QString m_message;
    bool m_presented = false;
    bool m_reduceMotion = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace kelmo::ui
