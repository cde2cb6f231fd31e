// A stricter reference than the baseline: one line of Chinese in only two of the application's
// fonts (the serif display face at 32 and the UI face at 14), so that what the rest of the type
// scale costs shows on its own.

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
    heading->setFont(displayFont(32));
    auto* line = new QLabel(QStringLiteral("12月16日 星期三 · 2 件今日安排"));
    line->setFont(uiFont(14, QFont::Normal));
    layout->addWidget(heading);
    layout->addWidget(line);
    window.resize(1160, 800);

    FirstPaint probe(sinceStart);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
