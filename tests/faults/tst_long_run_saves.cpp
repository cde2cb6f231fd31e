// Many successive edits through the application state: after every one the data file loads
// and holds exactly the state's document. Items are passed straight from the state's own list,
// as views do, so an operation that kept using its argument after replacing the document
// would read freed memory (which the sanitizer build reports).
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

class LongRunSavesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySaveIsComplete() {
        StateFixture fixture;
        AppState state(fixture.services());
        QVERIFY(state.canWrite());
        const LocalRepository repository(fixture.dataDirectory);
        QRandomGenerator random(5);
        for (int edit = 1; edit <= 400; ++edit) {
            const QList<DayItem>& items = state.items();
            const int operation = items.size() < 20 ? 0 : int(random.bounded(5));
            switch (operation) {
            case 0: {
                DayItem item = makeItem(edit % 2 ? ItemKind::task : ItemKind::birthday,
                                        QStringLiteral("第 %1 件").arg(edit), Day(2025, 5, 1));
                item.note = QString(int(random.bounded(500)), QChar(u'记'));
                item.remind = edit % 3 == 0;
                QVERIFY(state.save(item));
                break;
            }
            case 1:
                state.toggleImportant(items[random.bounded(items.size())]);
                break;
            case 2:
                state.toggleCompleted(items[random.bounded(items.size())]);
                break;
            case 3:
                state.remove(items[random.bounded(items.size())]);
                break;
            case 4:
                state.remove(items.first());
                break;
            }
            state.waitForWrites();
            QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
            const auto stored = repository.load();
            QVERIFY2(stored, qPrintable(stored.error().errorDescription()));
            QVERIFY2(*stored == state.document(), qPrintable(QString::number(edit)));
        }
    }
};

QTEST_GUILESS_MAIN(LongRunSavesTest)
#include "tst_long_run_saves.moc"
