// The document with its id index, against a plain list edited by walking it: after every edit
// of a long random run (more removals than the index lets pass between renumberings) both hold
// the same items in the same order, and every id is found where it is.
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
            applyByWalking(expected, edit);
            document.apply(edit);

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
};

QTEST_GUILESS_MAIN(IndexedDocumentTest)
#include "tst_indexed_document.moc"
