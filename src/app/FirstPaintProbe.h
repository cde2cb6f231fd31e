#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace kelmo {

// For start-up measurements: after the first paint of `window`, prints the milliseconds since
// `sinceStart` began to standard output and quits the application.
class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    FirstPaintProbe(QWidget* window, QElapsedTimer sinceStart);

    // Active when KELMO_EXIT_AFTER_FIRST_PAINT is set to a non-empty value other than "0".
    static bool requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_sinceStart;
    bool m_done = false;
};

} // namespace kelmo
