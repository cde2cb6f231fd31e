// The baseline: a minimal Qt Widgets window, as large as the application's, that shows one line
// of Chinese text in the same fonts as the application's first window: each size and weight of
// the type scale that window draws, in the UI face chosen as the application chooses it, and the
// serif display face at its two sizes. Fusion style, like the application.

#include "first_paint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("栖页"));
    auto* line = new QHBoxLayout(&window);
    line->setSpacing(4);
    const auto add = [line](const QString& text, const QFont& font) {
        auto* run = new QLabel(text);
        run->setFont(font);
        line->addWidget(run, 0, Qt::AlignBaseline);
    };
    add(QStringLiteral("栖页"), displayFont(32));
    add(QStringLiteral("日历"), displayFont(28));
    const std::pair<int, QFont::Weight> sizes[] = {
        {11, QFont::Normal}, {11, QFont::Medium}, {12, QFont::Normal}, {12, QFont::Medium},
        {13, QFont::Normal}, {13, QFont::Medium}, {14, QFont::Normal}, {14, QFont::Medium},
        {14, QFont::Bold},   {15, QFont::Medium}, {20, QFont::Medium},
    };
    const QStringList words{
        QStringLiteral("今天"),    QStringLiteral("星期三"),    QStringLiteral("12月16日"),
        QStringLiteral("两件"),    QStringLiteral("小事"),      QStringLiteral("最近"),
        QStringLiteral("日子"),    QStringLiteral("生日"),      QStringLiteral("16"),
        QStringLiteral("还有3天"), QStringLiteral("2026年12月")};
    for (qsizetype i = 0; i < qsizetype(std::size(sizes)); ++i)
        add(words[i], uiFont(sizes[i].first, sizes[i].second));
    line->addStretch();
    window.resize(1160, 800);

    FirstPaint probe(sinceStart);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
