#include "app/MainWindow.h"

#include "app/ActivationWatcher.h"
#include "app/CalendarFileCommands.h"
#include "app/DayChangeWatcher.h"
#include "app/HolidayFileCommand.h"
#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/main/ContentView.h"
#include "ui/main/SearchField.h"
#include "ui/main/TopBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace kelmo {

MainWindow::MainWindow(AppState& state, QWidget* parent) : QMainWindow(parent), m_state(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("栖页"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_content = new ui::ContentView(state);
    m_content->setMinimumSize(minimumContentSize());
    setCentralWidget(m_content);
    connect(m_content, &ui::ContentView::settingsRequested, this, &MainWindow::settingsRequested);
    m_calendarFiles = new CalendarFileCommands(state, this);
    m_holidayFiles = new HolidayFileCommand(state, this);
    buildMenus();
    new ui::StateObserver(
        state, [this] { syncActions(); }, this);
    syncActions();

    // Both hooks belong to the content: they live and die with this window.
    auto* dayWatcher = new DayChangeWatcher(state, m_content);
    connect(dayWatcher, &DayChangeWatcher::dayChanged, m_content, [this] { m_state.refreshDay(); });
    auto* activation = new ActivationWatcher(m_content);
    connect(activation, &ActivationWatcher::activated, m_content, [this] { m_state.refreshDay(); });
}

void MainWindow::buildMenus() {
    // Alt with the letter opens a menu, as in the desktop's Chinese applications.
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    m_newTask = file->addAction(QStringLiteral("新建小事"), this,
                                [this] { m_state.newItem(ItemKind::task); });
    m_newTask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    m_import = file->addAction(QStringLiteral("导入日历文件…"), m_calendarFiles,
                               &CalendarFileCommands::importWithDialog);
    m_export = file->addAction(QStringLiteral("导出为日历文件…"), m_calendarFiles,
                               &CalendarFileCommands::exportWithDialog);
    m_importHolidays = file->addAction(QStringLiteral("导入节假日安排…"), m_holidayFiles,
                                       &HolidayFileCommand::importWithDialog);
    file->addSeparator();
    m_settings = file->addAction(QStringLiteral("设置…"), this, &MainWindow::settingsRequested);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    m_close = file->addAction(QStringLiteral("关闭窗口"), this, &QWidget::close);
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_quit = file->addAction(QStringLiteral("退出"), this, &MainWindow::quitRequested);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);

    QMenu* schedule = menuBar()->addMenu(QStringLiteral("日程(&R)"));
    m_today = schedule->addAction(QStringLiteral("回到今天"), this, [this] { m_state.today(); });
    m_today->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_newBirthday = schedule->addAction(QStringLiteral("新建生日"), this,
                                        [this] { m_state.newItem(ItemKind::birthday); });
    m_newAnniversary = schedule->addAction(QStringLiteral("新建纪念日"), this,
                                           [this] { m_state.newItem(ItemKind::anniversary); });
    schedule->addSeparator();
    m_search = schedule->addAction(QStringLiteral("搜索"), this, [this] {
        if (QWidget* field = m_content->topBar()->searchField(); field->isVisible())
            field->setFocus(Qt::ShortcutFocusReason);
    });
    m_search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    // F10 opens the first menu, as on the desktops that have no global menu.
    auto* openMenus = new QAction(this);
    openMenus->setShortcut(QKeySequence(Qt::Key_F10));
    connect(openMenus, &QAction::triggered, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });
    addAction(openMenus);
}

// A read-only run has nothing to export (the unreadable file is not loaded) and may not write.
// One calendar file at a time: the rest of the window stays usable meanwhile, under a cursor
// that says work goes on.
void MainWindow::syncActions() {
    const bool busy = m_state.calendarFileBusy();
    // The calendar section has no search field.
    m_search->setEnabled(m_state.section() != AppSection::calendar);
    m_import->setEnabled(m_state.canWrite() && !busy);
    m_export->setEnabled(m_state.canWrite() && !busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closedByUser();
}

void MainWindow::placeForFirstShow() {
    // The menu bar sits above the content, so the window is that much taller.
    const QSize size = defaultContentSize() + QSize(0, menuBar()->sizeHint().height());
    resize(size);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        QRect frame(QPoint(), size);
        frame.moveCenter(available.center());
        move(frame.topLeft());
    }
}

} // namespace kelmo
