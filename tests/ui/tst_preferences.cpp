/*
 * Checks the preferences view against an AppState built on test services. Each case builds a
 * PreferencesFixture and may first seed stored preferences, the notification center's answers or
 * the environment. It then calls open(), which creates the state and then the view over it.
 * Controls are found by object name and driven by clicks or emitted activated signals. Results are
 * read back from the state, the recorded preference writes, the list of announced appearance
 * choices and the autostart file on disk. UrlCatcher takes over the desktop's "file" URL handler,
 * so the data directory button can be checked without starting a file browser.
 */
#include "state/AppState.h"
#include "support/TestServices.h"
#include "ui/preferences/PreferencesView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace kelmo;
using namespace kelmo::test;
using kelmo::ui::PreferencesView;

namespace {

// Takes the URLs the view asks the desktop to open, instead of starting a file browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registered for the "file" scheme, QDesktopServices::openUrl calls the slot named here with
    // each local URL, so open must stay a slot under this exact name.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unregistering on destruction means no later case sends URLs to a deleted object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Receives the URLs in the order the view asked for them.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

struct PreferencesFixture {
    // Anything the state reads while it is built must be seeded in the fixture before this call,
    // because the state is created here and not earlier.
    PreferencesView& open() {
        // A copy of the fixture's services, with the autostart entry pointed at the fixture's
        // temporary folder so nothing touches the real login setup.
        AppServices services = fixture.services();
        services.autostart = autostart;
        state = std::make_unique<AppState>(services);
        // The connection is made before events are processed, so an appearance announced while the
        // state settles would still be recorded; it ends with state, which this fixture owns.
        QObject::connect(state.get(), &AppState::appearanceChosen,
                         [this](AppearanceChoice choice) { chosen << choice; });
        QCoreApplication::processEvents(); // the settings answer
        view = std::make_unique<PreferencesView>(*state);
        // The window is shown so that isVisible on child widgets reports the layout's choice;
        // children of a hidden window always report false.
        view->show();
        return *view;
    }

    // Each lookup uses an object name set in the view; renaming a widget there makes the lookup
    // return nullptr.
    QComboBox* appearance() const { return view->findChild<QComboBox*>("appearanceChoice"); }
    QLabel* enabledText() const { return view->findChild<QLabel*>("notificationsOn"); }
    QPushButton* enableButton() const {
        return view->findChild<QPushButton*>("enableNotifications");
    }
    QPushButton* openButton() const { return view->findChild<QPushButton*>("openDirectory"); }
    QCheckBox* lunarSwitch() const { return view->findChild<QCheckBox*>("lunarCalendarSwitch"); }
    QCheckBox* startAtLogin() const { return view->findChild<QCheckBox*>("startAtLogin"); }

    // Declared before autostart, whose initializer reads this fixture's temporary folder; members
    // are initialized in declaration order.
    StateFixture fixture;
    // The autostart entry in the fixture's folder, starting this test program.
    std::shared_ptr<AutostartEntry> autostart = std::make_shared<AutostartEntry>(
        QDir(fixture.temporary.path())
            .filePath(QStringLiteral("autostart/" KELMO_APP_ID ".desktop")),
        QCoreApplication::applicationFilePath());
    // One entry per appearanceChosen emission, in order.
    QList<AppearanceChoice> chosen;
    // Empty until open() runs.
    std::unique_ptr<AppState> state;
    // Declared last, so it is destroyed before the state it holds a reference to.
    std::unique_ptr<PreferencesView> view;
};

} // namespace

class PreferencesViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fusion gives the same widget metrics on every platform, and the exact size comparisons below
    // depend on them.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Worked out, the height is 7 × 44 + 36 + 12 + 12 = 308 + 36 + 24 = 368.
    void fixedSizeAndTexts() {
        PreferencesFixture f;
        PreferencesView& view = f.open();
        // Seven rows of 44 and the footer's 36, with 12 above and 12 below: no empty band.
        QCOMPARE(view.size(), QSize(390, 368));
        // Texts are collected by index, so the comparison also fixes the order: 0 auto, 1 light, 2
        // dark, which the choosing rows rely on.
        QStringList options;
        for (int i = 0; i < f.appearance()->count(); ++i)
            options << f.appearance()->itemText(i);
        QCOMPARE(options, (QStringList{QStringLiteral("自动"), QStringLiteral("浅色"),
                                       QStringLiteral("深色")}));
        QCOMPARE(view.findChild<QLabel*>("footer")->text(),
                 QStringLiteral("栖页 1.0.0 · 数据仅保存在这台电脑"));
    }

    void popUpShowsTheStoredChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A null string marks the row where no appearance key is inserted at all.
        QTest::newRow("nothing stored") << QString() << QStringLiteral("自动");
        QTest::newRow("auto") << QStringLiteral("auto") << QStringLiteral("自动");
        QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("浅色");
        QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("深色");
        // Matching is case-sensitive, so "Dark" is not recognised and falls back to 自动.
        QTest::newRow("other case") << QStringLiteral("Dark") << QStringLiteral("自动");
    }
    void popUpShowsTheStoredChoice() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        PreferencesFixture f;
        // isNull rather than isEmpty, so only the "nothing stored" row skips the insert.
        if (!stored.isNull())
            f.fixture.preferences->values.insert(QStringLiteral("appearance"), stored);
        f.open();
        QCOMPARE(f.appearance()->currentText(), shown);
        // Showing a value stores nothing: an unknown text stays until the user chooses.
        QVERIFY(f.fixture.preferences->writes.isEmpty());
        QVERIFY(f.chosen.isEmpty());
    }

    void choosingStoresAndAnnounces_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<AppearanceChoice>("choice");
        QTest::addColumn<QString>("value");
        QTest::newRow("自动") << 0 << AppearanceChoice::followDesktop << QStringLiteral("auto");
        QTest::newRow("浅色") << 1 << AppearanceChoice::light << QStringLiteral("light");
        QTest::newRow("深色") << 2 << AppearanceChoice::dark << QStringLiteral("dark");
    }
    void choosingStoresAndAnnounces() {
        QFETCH(int, index);
        QFETCH(AppearanceChoice, choice);
        QFETCH(QString, value);
        PreferencesFixture f;
        // Light is stored first, so the 浅色 row shows that choosing the stored value still writes
        // and announces it.
        f.fixture.preferences->values.insert(QStringLiteral("appearance"), QStringLiteral("light"));
        f.open();
        // setCurrentIndex does not emit activated, which Qt sends only for user choices; emitting
        // it here stands in for the user's pick.
        f.appearance()->setCurrentIndex(index);
        Q_EMIT f.appearance()->activated(index);
        QCOMPARE(f.state->appearance(), choice);
        QCOMPARE(f.fixture.preferences->values.value(QStringLiteral("appearance")), value);
        // Exactly one announcement per choice.
        QCOMPARE(f.chosen, QList<AppearanceChoice>{choice});
    }

    void changeFromElsewhereShowsInThePopUp() {
        PreferencesFixture f;
        f.open();
        f.state->setAppearance(AppearanceChoice::dark);
        // QTRY waits, because the pop-up may follow the state only once events are processed.
        QTRY_COMPARE(f.appearance()->currentText(), QStringLiteral("深色"));
    }

    // The row "显示农历" above "数据", its switch named alike without a text of its own: on by
    // default, stored as the user turns it.
    void lunarSwitch() {
        PreferencesFixture f;
        f.open();
        QCheckBox* toggle = f.lunarSwitch();
        QVERIFY(toggle);
        QVERIFY(toggle->text().isEmpty());
        // With no text of its own, the switch carries its label only through the accessible name.
        QCOMPARE(toggle->accessibleName(), QStringLiteral("显示农历"));
        QVERIFY(toggle->isChecked());
        // Positions are compared in view coordinates: the switch must sit above the data row's
        // open button.
        QVERIFY(toggle->mapTo(f.view.get(), QPoint()).y() <
                f.openButton()->mapTo(f.view.get(), QPoint()).y());
        QVERIFY(f.fixture.preferences->writes.isEmpty());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!f.state->showsLunarCalendar());
        // Writes are recorded as "key=value"; the click stores exactly one.
        QCOMPARE(f.fixture.preferences->writes, QStringList{QStringLiteral("lunarCalendar=off")});
        // A change made on the state must turn the switch back on.
        f.state->setShowsLunarCalendar(true);
        QTRY_VERIFY(toggle->isChecked());
    }

    // "显示休班安排" in its row "节假日", on by default, and the 小年 choice, both stored as the
    // user turns them and shown as the state changes.
    void holidayRows() {
        PreferencesFixture f;
        f.open();
        auto* toggle = f.view->findChild<QCheckBox*>("holidaysSwitch");
        auto* smallNewYear = f.view->findChild<QComboBox*>("smallNewYearChoice");
        QVERIFY(toggle && smallNewYear);
        QCOMPARE(toggle->text(), QStringLiteral("显示休班安排"));
        QVERIFY(toggle->isChecked());
        QCOMPARE(smallNewYear->currentText(), QStringLiteral("北方 廿三"));
        QCOMPARE(smallNewYear->itemText(1), QStringLiteral("南方 廿四"));
        QVERIFY(toggle->mapTo(f.view.get(), QPoint()).y() <
                f.openButton()->mapTo(f.view.get(), QPoint()).y());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!f.state->showsHolidays());
        // Emitted without setCurrentIndex, as in choosingStoresAndAnnounces.
        smallNewYear->activated(1);
        QCOMPARE(f.state->smallNewYear(), LunarTexts::SmallNewYear::south);
        // Writes are recorded in the order of the user's actions.
        QCOMPARE(
            f.fixture.preferences->writes,
            (QStringList{QStringLiteral("holidays=off"), QStringLiteral("smallNewYear=south")}));
        f.state->setShowsHolidays(true);
        f.state->setSmallNewYear(LunarTexts::SmallNewYear::north);
        QTRY_VERIFY(toggle->isChecked());
        // Index 0 is 北方 廿三, the north choice.
        QTRY_COMPARE(smallNewYear->currentIndex(), 0);
    }

    void notificationRowFlipsWhenGranted() {
        PreferencesFixture f;
        f.fixture.center->grants = true;
        f.open();
        // Granting is set up but not yet asked for, so the button is shown first.
        QVERIFY(f.enableButton()->isVisible());
        QVERIFY(!f.enabledText()->isVisible());

        f.enableButton()->click();
        // The permission answer may arrive later, so the label is awaited.
        QTRY_VERIFY(f.enabledText()->isVisible());
        QVERIFY(!f.enableButton()->isVisible());
        QCOMPARE(f.enabledText()->text(), QStringLiteral("已开启"));
        QVERIFY(f.fixture.center->calls.contains(QStringLiteral("authorize:6")));
    }

    void startAtLoginIsOfferedOnceNotificationsAreOn() {
        PreferencesFixture f;
        f.fixture.center->grants = true;
        PreferencesView& view = f.open();
        // The row is there, unavailable until notifications are on; the view keeps its size.
        QVERIFY(f.startAtLogin()->isVisible());
        QVERIFY(!f.startAtLogin()->isEnabled());
        QCOMPARE(view.size(), QSize(390, 368));

        // On by default once granted.
        f.enableButton()->click();
        // Granting through the button turns the start on and installs the autostart file.
        QTRY_VERIFY(f.startAtLogin()->isEnabled());
        QVERIFY(f.startAtLogin()->isChecked());
        QVERIFY(f.autostart->isOn());
        QCOMPARE(view.size(), QSize(390, 368));
        QCOMPARE(f.startAtLogin()->accessibleName(), QStringLiteral("登录后在后台运行"));

        f.startAtLogin()->click();
        QVERIFY(!f.state->startsAtLogin());
        // Turning it off removes the file at once, while the switch follows through the state.
        QVERIFY(!QFileInfo::exists(f.autostart->path()));
        QTRY_VERIFY(!f.startAtLogin()->isChecked());
        f.startAtLogin()->click();
        QVERIFY(f.autostart->isOn());
        QTRY_VERIFY(f.startAtLogin()->isChecked());
    }

    void startAtLoginShowsWhatIsThere() {
        PreferencesFixture f;
        f.fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        f.open();
        // Notifications were on before and the user turned the start off: it stays off.
        QTRY_VERIFY(f.startAtLogin()->isEnabled());
        // Unlike a grant through the button, an authorization already present when the state
        // starts does not install the entry.
        QVERIFY(!f.startAtLogin()->isChecked());
        QVERIFY(!QFileInfo::exists(f.autostart->path()));
    }

    void refusedPermissionKeepsTheButton() {
        PreferencesFixture f;
        f.fixture.center->grants = false;
        f.open();
        f.enableButton()->click();
        // A refusal only sets the feedback text; the button stays so the user can try again.
        QTRY_COMPARE(f.state->feedback(), QStringLiteral("可在系统设置中开启栖页通知"));
        QVERIFY(f.enableButton()->isVisible());
    }

    void alreadyEnabledShowsNoButton() {
        PreferencesFixture f;
        f.fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        f.open();
        // An authorization present at start shows the label without any click.
        QTRY_VERIFY(f.enabledText()->isVisible());
        QVERIFY(!f.enableButton()->isVisible());
    }

    void opensTheDataDirectory_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only") << true;
    }
    void opensTheDataDirectory() {
        QFETCH(bool, readOnly);
        // Created before the fixture, so the handler is in place for the whole case and is
        // destroyed last.
        UrlCatcher catcher;
        PreferencesFixture f;
        if (readOnly)
            f.fixture.storeBytes("[]");
        f.open();
        QCOMPARE(f.state->canWrite(), !readOnly);
        QVERIFY(f.openButton()->isEnabled());
        f.openButton()->click();
        // The view opens the data directory as a local file URL.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(f.fixture.dataDirectory)});
    }

    void relativeDataDirectoryOpensAsAbsolute() {
        UrlCatcher catcher;
        PreferencesFixture f;
        // Set before open, so the state reads it; a relative value such as "relative/data" opens
        // as the current directory joined with "relative/data".
        f.fixture.environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"),
                                                QStringLiteral("relative/data"));
        f.open();
        f.openButton()->click();
        QCOMPARE(catcher.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QDir::current().filePath("relative/data"))});
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the .moc include
// supplies the meta-object code for the Q_OBJECT classes defined here.
QTEST_MAIN(PreferencesViewTest)
#include "tst_preferences.moc"
