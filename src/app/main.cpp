#include "app/AppIcon.h"
#include "app/ExportCommand.h"
#include "app/FirstPaintProbe.h"
#include "app/ImportCommand.h"
#include "app/FontConfigWarmUp.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "state/AppServices.h"
#include "state/AppState.h"
#include "state/AutostartEntry.h"
#include "state/DataDirectory.h"
#include "state/DocumentPreload.h"
#include "state/PreferencesStore.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The option the session bus starts the program with for the launcher (D-Bus activation; the
// service file names it).
constexpr char serviceOption[] = "--gapplication-service";

// For tests that drive the real binary from outside: with KELMO_TRACE_WINDOWS set, each launch
// and reopen prints how many main windows exist and whether one is visible.
void traceWindows(const char* event) {
    if (qEnvironmentVariableIsEmpty("KELMO_TRACE_WINDOWS"))
        return;
    int windows = 0;
    bool visible = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<kelmo::MainWindow*>(widget)) {
            ++windows;
            visible = visible || widget->isVisible();
        }
    }
    std::printf("%s main-windows=%d visible=%d\n", event, windows, visible ? 1 : 0);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[]) {
    // Writing a calendar file only reads the data folder: no window, no instance to reach.
    if (kelmo::isExportCommand(argc, argv))
        return kelmo::runExportCommand(argc, argv);
    // Reading one takes the data folder only to write the items, as the window does.
    if (kelmo::isImportCommand(argc, argv))
        return kelmo::runImportCommand(argc, argv);

    QElapsedTimer sinceStart;
    sinceStart.start();

    // Started at login by the autostart entry, or by the session bus for the launcher (which
    // then asks for the window over the bus): no window until someone asks for one.
    const auto given = [argc, argv](const char* option) {
        return std::any_of(argv + 1, argv + argc, [option](const char* argument) {
            return std::strcmp(argument, option) == 0;
        });
    };
    const bool background = given(kelmo::AutostartEntry::backgroundOption);
    const bool busStarted = given(serviceOption);

    // Under way while the session bus is reached: a later start only waits for it as it leaves.
    kelmo::FontConfigWarmUp fontConfig;

    // The data folder is owned before a byte of it is read, and a later start of the user only
    // passes the request on, before it touches the display.
    const std::shared_ptr<kelmo::Environment> environment = kelmo::processEnvironment();
    const QString dataDirectory =
        kelmo::resolveDataDirectory(*environment, kelmo::defaultDataDirectory(*environment));
    const std::unique_ptr<kelmo::SingleInstance> instance =
        kelmo::SingleInstance::forUser(dataDirectory, *environment);
    // One in the background finds what it would start already running and leaves without a
    // trace.
    using Request = kelmo::SingleInstance::Request;
    switch (instance->claim(background || busStarted ? Request::none : Request::activate)) {
    case kelmo::SingleInstance::Role::handedOver:
        // Whoever named another folder learns why its dates are not the ones shown.
        if (!instance->otherDataFolder().isEmpty())
            std::fprintf(stderr,
                         "栖页已在运行，数据文件夹是 %s；已把它的窗口调到前面，没有打开 %s。\n",
                         qPrintable(QDir::toNativeSeparators(instance->otherDataFolder())),
                         qPrintable(QDir::toNativeSeparators(dataDirectory)));
        return 0;
    case kelmo::SingleInstance::Role::running:
        return 0;
    case kelmo::SingleInstance::Role::dataFolderInUse:
        std::fprintf(stderr,
                     "栖页已在这个数据文件夹上打开：%s\n"
                     "这次无法把窗口交给它（它可能在另一个登录会话或另一台电脑上运行，"
                     "或没有回应）。请回到那个栖页，或先退出它再打开。\n",
                     qPrintable(QDir::toNativeSeparators(dataDirectory)));
        return 1;
    case kelmo::SingleInstance::Role::stateFolderInUse:
        std::fprintf(stderr,
                     "栖页已在运行，它的提醒记录在 %s\n"
                     "这次无法把窗口交给它（它可能在另一个登录会话中运行，或没有回应）。"
                     "请回到那个栖页，或先退出它再打开。\n",
                     qPrintable(QDir::toNativeSeparators(instance->stateFolder())));
        return 1;
    case kelmo::SingleInstance::Role::refused:
        std::fprintf(stderr, "栖页没有启动：%s\n", qPrintable(instance->problem()));
        return 1;
    case kelmo::SingleInstance::Role::primary:
        break;
    }

    // Reading and checking the data file overlaps the toolkit's own start-up.
    const std::shared_ptr<kelmo::DocumentPreload> preload =
        kelmo::DocumentPreload::start(dataDirectory);

    QApplication::setApplicationName(QStringLiteral("kelmo"));
    QApplication::setApplicationDisplayName(QStringLiteral("栖页"));
    QApplication::setApplicationVersion(QStringLiteral(KELMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(KELMO_APP_ID));
    QApplication app(argc, argv);
    fontConfig.wait();
    kelmo::ui::installApplicationLook();
    QApplication::setQuitOnLastWindowClosed(false);
    const kelmo::TerminationSignals terminationSignals;

    kelmo::KelmoApp kelmo([preload] {
        kelmo::AppServices services = kelmo::AppServices::real();
        services.preload = preload;
        return std::make_unique<kelmo::AppState>(std::move(services));
    });
    QObject::connect(&kelmo, &kelmo::KelmoApp::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A later start, the launcher, the tray and a click on a reminder all come through here.
    QObject::connect(&instance->service(), &kelmo::ApplicationService::activated, &kelmo, [&] {
        kelmo.reopen();
        // One that comes before the launch is the launch's to answer.
        if (kelmo.launched())
            traceWindows("reopened");
    });
    QObject::connect(&instance->service(), &kelmo::ApplicationService::quitRequested, &kelmo,
                     &kelmo::KelmoApp::requestQuit);
    kelmo.setActivation(&instance->service());

    QTimer::singleShot(0, &kelmo, [&] {
        kelmo.launch(kelmo::settingsPreferencesStore(), background || busStarted
                                                            ? kelmo::KelmoApp::Start::background
                                                            : kelmo::KelmoApp::Start::window);
        traceWindows("launched");
        if (kelmo::FirstPaintProbe::requested() && !background && !busStarted) {
            new kelmo::FirstPaintProbe(kelmo.mainWindow(), sinceStart);
            return;
        }
        // The icon theme lookup and asking for a tray (a round trip to the session bus) wait
        // until the window is on screen.
        QTimer::singleShot(0, &kelmo, [&] {
            QApplication::setWindowIcon(kelmo::appIcon());
            kelmo.installTrayIcon();
        });
    });
    return app.exec();
}
