// The baseline: a Qt Widgets window with one line of Chinese text in the same faces as the
// application (Fusion style, the serif display face and the UI face chosen as the application
// chooses it). Prints "first-paint-ms N" after its first paint and quits, like the application
// does with KELMO_EXIT_AFTER_FIRST_PAINT=1.

#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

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
    QFont text = QGuiApplication::font();
    text.setFamilies(uiFamilies(text.family()));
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
