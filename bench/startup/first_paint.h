// Shared by the baseline windows: prints "first-paint-ms N" after the window's first paint and
// quits, like the application does with KELMO_EXIT_AFTER_FIRST_PAINT=1.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <cstdio>

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer timer) : m_timer(timer) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint) {
            m_done = true;
            QTimer::singleShot(0, [this] {
                std::printf("first-paint-ms %.1f\n", m_timer.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_timer;
    bool m_done = false;
};

// The UI face as the application chooses it: the Simplified Chinese face where the desktop
// names only the generic sans-serif, else the desktop's face with that face after it.
inline QStringList uiFamilies(const QString& desktopFamily) {
    if (desktopFamily == QStringLiteral("Sans Serif"))
        return {QStringLiteral("Noto Sans CJK SC")};
    return {desktopFamily, QStringLiteral("Noto Sans CJK SC")};
}
