/*
 * Checks the announcement rule of AppState: a write emits aboutToChange while the old value is
 * still readable, then stores the new one. Subscribers connect to that signal and read the state
 * from inside the slot, so what they record is the value from before the write. The tests also
 * cover repeated writes, the order of steps when a new item opens the editor, a day refresh that
 * writes nothing, and the appearance choice, which is stored in preferences before its own signal
 * goes out.
 */
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;

namespace {
// Records what a subscriber reads at each announcement.
struct Observer {
    // The lambda captures this, so the observer must stay where it was made; it records read()
    // once per announcement.
    Observer(AppState& state, std::function<QString()> read) {
        QObject::connect(&state, &AppState::aboutToChange, &state,
                         [this, read] { seen << read(); });
    }
    QStringList seen;
};

QString text(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

class AppStateChangeRuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subscribersSeeTheOldValueAtTheAnnouncement() {
        struct Property {
            const char* name;
            std::function<QString(const AppState&)> read;
            std::function<void(AppState&)> write;
            QString before;
            QString after;
        };
        // The before values are those of a freshly built state: empty query, the calendar section,
        // today's date, no editor, no error, appearance following the desktop, the lunar calendar
        // on, March 2025 and no feedback.
        const QList<Property> properties{
            {"query", [](const AppState& s) { return s.query(); },
             [](AppState& s) { s.setQuery(QStringLiteral("牛奶")); }, QString(),
             QStringLiteral("牛奶")},
            {"section", [](const AppState& s) { return rawValue(s.section()); },
             [](AppState& s) { s.setSection(AppSection::tasks); }, QStringLiteral("日历"),
             QStringLiteral("小事")},
            {"selectedDay", [](const AppState& s) { return s.selectedDay().key(); },
             [](AppState& s) { s.setSelectedDay(Day(2025, 4, 1)); }, QStringLiteral("2025-03-10"),
             QStringLiteral("2025-04-01")},
            {"showingEditor", [](const AppState& s) { return text(s.showingEditor()); },
             [](AppState& s) { s.setShowingEditor(true); }, QStringLiteral("false"),
             QStringLiteral("true")},
            {"error", [](const AppState& s) { return s.error().value_or(QStringLiteral("-")); },
             [](AppState& s) { s.setError(QStringLiteral("出错了")); }, QStringLiteral("-"),
             QStringLiteral("出错了")},
            {"appearance", [](const AppState& s) { return storedText(s.appearance()); },
             [](AppState& s) { s.setAppearance(AppearanceChoice::dark); }, QStringLiteral("auto"),
             QStringLiteral("dark")},
            {"showsLunarCalendar", [](const AppState& s) { return text(s.showsLunarCalendar()); },
             [](AppState& s) { s.setShowsLunarCalendar(false); }, QStringLiteral("true"),
             QStringLiteral("false")},
            {"month", [](const AppState& s) { return s.month().key(); },
             [](AppState& s) { s.moveMonth(1); }, QStringLiteral("2025-03-01"),
             QStringLiteral("2025-04-01")},
            {"feedback",
             [](const AppState& s) { return s.feedback().value_or(QStringLiteral("-")); },
             [](AppState& s) { s.notify(QStringLiteral("好了")); }, QStringLiteral("-"),
             QStringLiteral("好了")},
        };
        // A new fixture and state for each property keep one write from changing another
        // property's starting value.
        for (const Property& property : properties) {
            StateFixture fixture;
            AppState state(fixture.services());
            Observer observer(state, [&] { return property.read(state); });
            property.write(state);
            QVERIFY2(!observer.seen.isEmpty(), property.name);
            // Only the first reading is checked, since a write may announce more than once.
            QCOMPARE(observer.seen.first(), property.before);
            QCOMPARE(property.read(state), property.after);
        }
    }

    void writingTheSameValueStillNotifies() {
        StateFixture fixture;
        AppState state(fixture.services());
        QSignalSpy spy(&state, &AppState::aboutToChange);
        state.setQuery(QStringLiteral("a"));
        state.setQuery(QStringLiteral("a"));
        state.setSection(AppSection::calendar);
        state.setShowingEditor(false);
        state.setError(std::nullopt);
        // Five writes give five announcements, even when the value equals the current one or the
        // default.
        QCOMPARE(spy.count(), 5);
    }

    void newItemStoresEditingBeforeShowingTheEditor() {
        StateFixture fixture;
        AppState state(fixture.services());
        Observer observer(state, [&] {
            return text(state.editing().has_value()) + QLatin1Char('/') +
                   text(state.showingEditor());
        });
        state.newItem(ItemKind::task);
        // Two announcements, in this order: the first sees nothing being edited, the second sees
        // the draft stored and the editor still hidden, so the editor is shown only once the draft
        // exists.
        QCOMPARE(observer.seen,
                 (QStringList{QStringLiteral("false/false"), QStringLiteral("true/false")}));
        QVERIFY(state.showingEditor());
    }

    void refreshDayAnnouncesWithoutWritingAndReschedules() {
        StateFixture fixture;
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        AppState state(fixture.services());
        // The center answers the settings query from the event loop, so those events are run
        // before the calls are forgotten.
        QCoreApplication::processEvents();
        fixture.center->forgetCalls();
        // After midnight the selected day stays where it was.
        fixture.setLocalNow(QDateTime(QDate(2025, 3, 11), QTime(0, 5)));

        QSignalSpy spy(&state, &AppState::aboutToChange);
        state.refreshDay();
        // One announcement, though no property changed: the selection and the month stay on 10
        // March.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(state.selectedDay(), Day(2025, 3, 10));
        QCOMPARE(state.month(), Day(2025, 3, 1));
        // With no items to schedule, rescheduling is only the withdraw-all.
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("removeAll")});
    }

    void appearanceWriteStoresThenAnnounces_data() {
        QTest::addColumn<AppearanceChoice>("choice");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dark") << AppearanceChoice::dark << QStringLiteral("dark");
        QTest::newRow("light") << AppearanceChoice::light << QStringLiteral("light");
        // Following the desktop is stored as a text; the key is never removed.
        QTest::newRow("auto again") << AppearanceChoice::followDesktop << QStringLiteral("auto");
    }
    void appearanceWriteStoresThenAnnounces() {
        QFETCH(AppearanceChoice, choice);
        QFETCH(QString, stored);
        StateFixture fixture;
        AppState state(fixture.services());
        QStringList events;
        // The slot reads the preferences when the signal arrives, so a matching stored value shows
        // the write happened first.
        connect(&state, &AppState::appearanceChosen, this, [&](AppearanceChoice chosen) {
            events << QStringLiteral("chosen ") + storedText(chosen) + QStringLiteral(" stored ") +
                          fixture.preferences->values.value(QStringLiteral("appearance"));
        });
        state.setAppearance(choice);
        state.setAppearance(choice);

        const QString expected =
            QStringLiteral("chosen ") + stored + QStringLiteral(" stored ") + stored;
        QCOMPARE(events, (QStringList{expected, expected}));
        // Writing the same choice twice writes the preference twice; nothing is skipped.
        QCOMPARE(fixture.preferences->writes,
                 (QStringList{QStringLiteral("appearance=") + stored,
                              QStringLiteral("appearance=") + stored}));
    }
};

QTEST_GUILESS_MAIN(AppStateChangeRuleTest)
#include "tst_app_state_change_rule.moc"
