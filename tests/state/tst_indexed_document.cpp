// The document with its id index, against a plain list edited by walking it: after every edit
// of a long random run (more removals than the index lets pass between renumberings) both hold
// the same items in the same order, every id is found where it is, and the changes an edit
// reports turn the list before it into the list after it. The log of those changes tells them
// from any revision it reaches back to, and no further.
#include "state/ItemChangeLog.h"
#include "state/store/IndexedDocument.h"
#include "support/ItemFactory.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The edits as the simplest code would make them.
void applyByWalking(QList<DayItem>& items, const DocumentEdit& edit) {
    const auto find = [&items](const QUuid& id) {
        return std::find_if(items.begin(), items.end(),
                            [&id](const DayItem& item) { return item.id == id; });
    };
    switch (edit.kind) {
    case DocumentEdit::Kind::upsert:
        for (const DayItem& item : edit.items) {
            if (auto found = find(item.id); found != items.end())
                *found = item;
            else
                items.append(item);
        }
        return;
    case DocumentEdit::Kind::remove:
        items.removeIf([&edit](const DayItem& item) { return item.id == edit.id; });
        return;
    case DocumentEdit::Kind::setImportant:
        if (auto found = find(edit.id); found != items.end()) {
            found->important = edit.important;
            found->updatedAt = edit.updatedAt;
        }
        return;
    case DocumentEdit::Kind::setCompleted:
        if (auto found = find(edit.id); found != items.end() && found->kind == ItemKind::task) {
            found->completedAt = edit.completedAt;
            found->updatedAt = edit.updatedAt;
        }
        return;
    }
}

} // namespace

class IndexedDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsAgreeWithWalkingTheList() {
        QRandomGenerator random(17);
        QList<DayItem> expected;
        for (int i = 0; i < 300; ++i)
            expected << makeItem(i % 3 ? ItemKind::task : ItemKind::birthday, QString::number(i),
                                 Day(2025, 1, 1));
        IndexedDocument document(DayDocument{1, expected});
        QList<QUuid> removed;

        for (int step = 0; step < 6000; ++step) {
            const qsizetype size = expected.size();
            const QUuid some = size ? expected[random.bounded(int(size))].id : QUuid::createUuid();
            const Timestamp now = 800000000.0 + step;
            DocumentEdit edit;
            switch (random.bounded(8)) {
            case 0:
            case 1: // removals from the front, where every later position shifts
                edit = DocumentEdit::remove(size ? expected.first().id : some);
                break;
            case 2:
                edit = DocumentEdit::remove(some);
                break;
            case 3:
                edit = DocumentEdit::remove(removed.isEmpty() ? some : removed.last());
                break;
            case 4: {
                DayItem changed = size ? expected[random.bounded(int(size))] : DayItem{};
                changed.title = QStringLiteral("改 %1").arg(step);
                edit = DocumentEdit::upsert({changed});
                break;
            }
            case 5: // new ones, and now and then one that was removed comes back
                edit = DocumentEdit::upsert(
                    {makeItem(ItemKind::task, QStringLiteral("新 %1").arg(step)),
                     makeItem(ItemKind::task, QStringLiteral("又 %1").arg(step))});
                if (!removed.isEmpty() && step % 3 == 0)
                    edit.items.first().id = removed.takeFirst();
                break;
            case 6:
                edit = DocumentEdit::setImportant(some, step % 2, now);
                break;
            case 7:
                edit = DocumentEdit::setCompleted(some, now, now);
                break;
            }
            if (edit.kind == DocumentEdit::Kind::remove)
                removed << edit.id;
            const QList<DayItem> before = expected;
            applyByWalking(expected, edit);
            const std::vector<ItemChange> changes = document.apply(edit);

            QList<DayItem> replayed = before;
            for (const ItemChange& change : changes) {
                const qsizetype p = change.position;
                QVERIFY(p >= 0 && p <= replayed.size() && p <= expected.size());
                switch (change.kind) {
                case ItemChange::Kind::changed:
                    replayed[p] = expected[p];
                    break;
                case ItemChange::Kind::removed:
                    replayed.removeAt(p);
                    break;
                case ItemChange::Kind::added:
                    replayed.insert(p, expected[p]);
                    break;
                }
            }
            QVERIFY2(replayed == expected, qPrintable(QString::number(step)));

            QCOMPARE(document.document().items.size(), expected.size());
            QVERIFY2(document.document().items == expected, qPrintable(QString::number(step)));
            for (int probe = 0; probe < 3 && !expected.isEmpty(); ++probe) {
                const qsizetype at = random.bounded(int(expected.size()));
                QCOMPARE(document.position(expected[at].id), at);
            }
            QCOMPARE(document.position(
                         edit.kind == DocumentEdit::Kind::remove ? edit.id : QUuid::createUuid()),
                     qsizetype(-1));
        }
    }

    void changeLogReachesBackAsFarAsItKeeps() {
        ItemChangeLog log;
        log.restart(1);
        QCOMPARE(log.since(1), std::vector<ItemChange>{});
        for (quint64 revision = 2; revision <= 400; ++revision)
            log.record(revision, {{ItemChange::Kind::changed, qsizetype(revision)}});
        // The latest changes, in order.
        const std::optional<std::vector<ItemChange>> latest = log.since(397);
        QVERIFY(latest);
        QCOMPARE(*latest, (std::vector<ItemChange>{{ItemChange::Kind::changed, 398},
                                                   {ItemChange::Kind::changed, 399},
                                                   {ItemChange::Kind::changed, 400}}));
        // The oldest went; what is kept still tells everything after it.
        QVERIFY(!log.since(1));
        QVERIFY(!log.since(100));
        QCOMPARE(log.since(200)->size(), size_t(200));
        QVERIFY(!log.since(401));
        // A write with too many changes to keep, or one that skips a revision, starts afresh.
        log.record(401, std::vector<ItemChange>(300, {ItemChange::Kind::added, 0}));
        QVERIFY(!log.since(400));
        QCOMPARE(log.since(401), std::vector<ItemChange>{});
        log.record(403, {{ItemChange::Kind::removed, 0}});
        QVERIFY(!log.since(401));
        QCOMPARE(log.since(403), std::vector<ItemChange>{});
    }
};

QTEST_GUILESS_MAIN(IndexedDocumentTest)
#include "tst_indexed_document.moc"
