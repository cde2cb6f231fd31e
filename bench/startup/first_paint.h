// Shared by the reference windows: prints "first-paint-ms N" after the window's first paint and
// quits, like the application does with KELMO_EXIT_AFTER_FIRST_PAINT=1.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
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
inline QFont uiFont(int pixels, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    const QString desktop = font.family();
    if (desktop == QStringLiteral("Sans Serif"))
        font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    else
        font.setFamilies({desktop, QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The serif display face of headings.
inline QFont displayFont(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("serif")});
    font.setPixelSize(pixels);
    return font;
}
