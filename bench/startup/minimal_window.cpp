// The baseline: a Qt Widgets window with one line of Chinese text in the same faces as the
// application (Fusion style, the serif display face and the UI face chosen as the application
// chooses it). Prints "first-paint-ms N" after its first paint and quits, like the application
// does with KELMO_EXIT_AFTER_FIRST_PAINT=1.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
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
} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("栖页"));
    auto* layout = new QVBoxLayout(&window);
    auto* heading = new QLabel(QStringLiteral("栖页"));
    QFont display;
    display.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("serif")});
    display.setPixelSize(32);
    heading->setFont(display);
    auto* line = new QLabel(QStringLiteral("12月16日 星期三 · 2 件今日安排"));
    // The UI face as the application chooses it: the Simplified Chinese face where the desktop
    // names only the generic sans-serif, else the desktop's face with that face after it.
    QFont text = QGuiApplication::font();
    if (text.family() == QStringLiteral("Sans Serif"))
        text.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    else
        text.setFamilies({text.family(), QStringLiteral("Noto Sans CJK SC")});
    text.setPixelSize(14);
    line->setFont(text);
    layout->addWidget(heading);
    layout->addWidget(line);
    window.resize(1160, 800);

    FirstPaint probe(sinceStart);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
