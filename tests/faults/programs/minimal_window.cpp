// The yardstick for start-up time and memory: the smallest Qt Widgets window with one line of
// Chinese text. Prints the milliseconds from main() to its first paint, as the application
// does under KELMO_EXIT_AFTER_FIRST_PAINT, and quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer sinceStart) : m_sinceStart(sinceStart) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint) {
            m_done = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint-ms %.1f\n", m_sinceStart.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_sinceStart;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLabel window(QStringLiteral("今天有三件小事要做"));
    window.setWindowTitle(QStringLiteral("栖页"));
    FirstPaint probe(sinceStart);
    window.installEventFilter(&probe);
    window.resize(400, 120);
    window.show();
    return application.exec();
}
