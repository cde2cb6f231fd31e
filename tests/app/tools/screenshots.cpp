// Writes PNGs of what the user sees, light and dark, for looking at them: the real main window
// at its default size with its dialogs and menus, the sections alone, the editor and the
// settings view.
// Usage: kelmo_screenshots OUTPUT_FOLDER [NAME_PREFIX...]
//   NAME_PREFIX keeps only the pictures whose names start with it, e.g. "editor-" or
//   "section-tasks".

#include "Camera.h"
#include "Scenes.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kelmo::ui::installApplicationLook();
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QDir out(arguments.isEmpty() ? QStringLiteral("screenshots") : arguments.takeFirst());
    QDir().mkpath(out.path());

    kelmo::test::Camera camera(out, arguments);
    kelmo::test::shootMainWindow(camera);
    kelmo::test::shootSections(camera);
    kelmo::test::shootEditor(camera);
    kelmo::test::shootPreferences(camera);
    return camera.ok() ? 0 : 1;
}
