#pragma once

#include <QRadioButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace kelmo::ui {

// One segment: a radio button drawn as a segment, so screen readers and the arrow keys treat
// the segments as the one-of-many choice they are.
class SegmentButton : public QRadioButton {
    Q_OBJECT
public:
    SegmentButton(const QString& text, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
};

// A row of mutually exclusive segments on a rounded track.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& segments, QWidget* parent = nullptr);

    int currentIndex() const;
    // Selects a segment without emitting `activated`.
    void setCurrentIndex(int index);
    QList<SegmentButton*> segments() const { return m_buttons; }

Q_SIGNALS:
    // The user chose a segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
    QList<SegmentButton*> m_buttons;
};

} // namespace kelmo::ui
