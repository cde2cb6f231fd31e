// A second reference: the minimal window with one line of Chinese in each font the application's
// first window draws (the type scale's sizes and weights, the UI face and the display face), so
// that the cost of the faces and sizes themselves can be told apart from the application's own.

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
    QFont text = QGuiApplication::font();
    text.setFamilies(uiFamilies(text.family()));
    const std::pair<int, QFont::Weight> roles[] = {
        {11, QFont::Normal}, {11, QFont::Medium}, {12, QFont::Normal}, {12, QFont::Medium},
        {13, QFont::Normal}, {13, QFont::Medium}, {14, QFont::Normal}, {14, QFont::Medium},
        {14, QFont::Bold},   {15, QFont::Medium}, {20, QFont::Medium},
    };
    for (const auto& [pixels, weight] : roles) {
        auto* line = new QLabel(QStringLiteral("12月16日 星期三 · 2 件今日安排"));
        QFont font = text;
        font.setPixelSize(pixels);
        font.setWeight(weight);
        line->setFont(font);
        layout->addWidget(line);
    }
    for (const int pixels : {28, 32}) {
        auto* heading = new QLabel(QStringLiteral("栖页 日历"));
        QFont display;
        display.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("serif")});
        display.setPixelSize(pixels);
        heading->setFont(display);
        layout->addWidget(heading);
    }
    window.resize(1160, 800);

    FirstPaint probe(sinceStart);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
