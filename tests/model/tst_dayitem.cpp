/*
 * Checks the three ItemKind values, their stored and displayed names, and exact parsing back from
 * stored names. Also checks DayItem's defaults, its member-wise equality and the upper-case form
 * of uuidText.
 */
#include "model/DayItem.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;

class TestDayItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds() {
        QCOMPARE(allItemKinds.size(), 3u);
        QCOMPARE(allItemKinds[0], ItemKind::task);
        QCOMPARE(allItemKinds[1], ItemKind::birthday);
        QCOMPARE(allItemKinds[2], ItemKind::anniversary);
        const QStringList raw{"task", "birthday", "anniversary"};
        const QStringList titles{"小事", "生日", "纪念日"};
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(rawValue(allItemKinds[i]), raw[i]);
            QCOMPARE(title(allItemKinds[i]), titles[i]);
            QCOMPARE(itemKindFromRawValue(raw[i]), allItemKinds[i]);
        }
        // Parsing is exact: a different case, a leading space, an empty string or the display
        // title all give no kind.
        for (const char* text : {"Task", "BIRTHDAY", " task", "", "小事"})
            QVERIFY(!itemKindFromRawValue(QString::fromUtf8(text)));
    }

    void defaults() {
        // The two timestamps bracket construction, proving createdAt is taken from the clock when
        // the item is built.
        const Timestamp before = currentTimestamp();
        const DayItem item;
        const Timestamp after = currentTimestamp();
        QVERIFY(!item.id.isNull());
        // Each default-constructed item draws a fresh id.
        QVERIFY(item.id != DayItem().id);
        QVERIFY(item.title.isEmpty());
        QCOMPARE(item.kind, ItemKind::task);
        QVERIFY(!item.day);
        QVERIFY(!item.important);
        QVERIFY(!item.completedAt);
        QVERIFY(!item.isCompleted());
        QVERIFY(item.note.isEmpty());
        QVERIFY(!item.remind);
        QVERIFY(item.createdAt >= before && item.createdAt <= after);
        QCOMPARE(item.updatedAt, item.createdAt);
    }

    void equality() {
        DayItem a;
        DayItem b = a;
        QCOMPARE(a, b);
        b.updatedAt += 1;
        QVERIFY(a != b);
        b = a;
        // A completedAt of 0 still counts as completed, because completion depends on the value
        // being present, not on it being non-zero.
        b.completedAt = 0;
        QVERIFY(b.isCompleted());
        QVERIFY(a != b);
    }

    void uuidTextIsUpperCase() {
        const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
        QCOMPARE(uuidText(id), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    }
};

QTEST_GUILESS_MAIN(TestDayItem)
#include "tst_dayitem.moc"
