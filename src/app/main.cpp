#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("栖页"));
    window.setWindowTitle(QStringLiteral("栖页"));
    window.resize(1160, 800);
    window.show();
    return app.exec();
}
