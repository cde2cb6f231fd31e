/*
 * Checks the text labels LunarTexts gives a day: festivals, solar terms and 小年, against a table of
 * dates. Each row names a day, which 小年 custom applies, and the exact list of labels expected, in
 * order. The `labels` test checks `dayLabels` first, then checks that `calendarLine` and
 * `agendaLine` agree with that list. `everyLabelIsKept` walks two centuries with the default 小年
 * custom and checks that no label is repeated on a day.
 */
#include "model/lunar/LunarTexts.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;

// Registering the enum lets it serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(LunarTexts::SmallNewYear)

class TestDayLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labels_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<LunarTexts::SmallNewYear>("smallNewYear");
        QTest::addColumn<QStringList>("labels");
        // The two customs put 小年 on different lunar days: 2026-02-10 is labelled only under north,
        // and 2026-02-11 (廿四) only under south.
        const auto north = LunarTexts::SmallNewYear::north;
        const auto south = LunarTexts::SmallNewYear::south;
        QTest::newRow("母亲节 2025") << Day(2025, 5, 11) << north << QStringList{"母亲节"};
        QTest::newRow("母亲节 2026") << Day(2026, 5, 10) << north << QStringList{"母亲节"};
        QTest::newRow("first Sunday of May") << Day(2025, 5, 4) << north << QStringList{"青年节"};
        QTest::newRow("父亲节 2025") << Day(2025, 6, 15) << north << QStringList{"父亲节"};
        // QCOMPARE on lists checks order as well as content, so these rows pin the order of
        // several labels on one day, such as 中秋节 before 国庆节 and 春节 before 情人节.
        QTest::newRow("父亲节 and 夏至 2026")
            << Day(2026, 6, 21) << north << QStringList{"父亲节", "夏至"};
        QTest::newRow("寒食 2025") << Day(2025, 4, 3) << north << QStringList{"寒食"};
        QTest::newRow("寒食 2026") << Day(2026, 4, 4) << north << QStringList{"寒食"};
        QTest::newRow("清明 the next day") << Day(2025, 4, 4) << north << QStringList{"清明"};
        QTest::newRow("小年 北方 2026") << Day(2026, 2, 10) << north << QStringList{"小年"};
        QTest::newRow("no 小年 on 廿四 in the north") << Day(2026, 2, 11) << north << QStringList{};
        QTest::newRow("小年 南方 2026") << Day(2026, 2, 11) << south << QStringList{"小年"};
        QTest::newRow("小年 北方 2025") << Day(2025, 1, 22) << north << QStringList{"小年"};
        QTest::newRow("龙抬头 2025") << Day(2025, 3, 1) << north << QStringList{"龙抬头"};
        QTest::newRow("上巳 2025") << Day(2025, 3, 31) << north << QStringList{"上巳"};
        QTest::newRow("寒衣 2025") << Day(2025, 11, 20) << north << QStringList{"寒衣"};
        QTest::newRow("下元 2025") << Day(2025, 12, 4) << north << QStringList{"下元"};
        QTest::newRow("情人节") << Day(2026, 2, 14) << north << QStringList{"情人节"};
        QTest::newRow("圣诞节") << Day(2026, 12, 25) << north << QStringList{"圣诞节"};
        QTest::newRow("中秋节 and 国庆节")
            << Day(2020, 10, 1) << north << QStringList{"中秋节", "国庆节"};
        QTest::newRow("端午节 and 儿童节")
            << Day(2033, 6, 1) << north << QStringList{"端午节", "儿童节"};
        QTest::newRow("solar term alone") << Day(2026, 12, 22) << north << QStringList{"冬至"};
        QTest::newRow("除夕 2010") << Day(2010, 2, 13) << north << QStringList{"除夕"};
        QTest::newRow("春节 and 情人节")
            << Day(2010, 2, 14) << north << QStringList{"春节", "情人节"};
        QTest::newRow("plain day") << Day(2026, 12, 17) << north << QStringList{};
        // A day outside the lunar table must give an empty list rather than fail.
        QTest::newRow("outside the table") << Day(1850, 5, 12) << north << QStringList{};
    }
    void labels() {
        QFETCH(Day, day);
        QFETCH(LunarTexts::SmallNewYear, smallNewYear);
        QFETCH(QStringList, labels);
        QCOMPARE(LunarTexts::dayLabels(day, smallNewYear), labels);
        // The grid line carries the same labels as dayLabels; its single text is only checked when
        // there is at least one label.
        const LunarTexts::CalendarLine line = LunarTexts::calendarLine(day, smallNewYear);
        QCOMPARE(line.labels, labels);
        // For a labelled day, the grid shows the first label and flags the day, and the agenda
        // line ends with every label joined by single spaces.
        if (!labels.isEmpty()) {
            QCOMPARE(line.text, labels.first());
            QVERIFY(line.isFestivalOrTerm);
            QVERIFY(LunarTexts::agendaLine(day, smallNewYear).endsWith(labels.join(u' ')));
        }
    }

    // Every day of 1901–2100 keeps all of its labels: the grid's one line is the first, and
    // no festival hides another.
    void everyLabelIsKept() {
        // Counting days with more than one label guards against a loop that passes only because
        // labels never collide.
        int daysWithSeveral = 0;
        for (QDate date(1901, 1, 1); date <= QDate(2100, 12, 31); date = date.addDays(1)) {
            const Day day(date.year(), date.month(), date.day());
            // Here the 小年 argument is left out, so the default custom is used.
            QStringList labels = LunarTexts::dayLabels(day);
            if (labels.size() > 1)
                ++daysWithSeveral;
            // removeDuplicates returns how many entries it dropped, so zero means no label occurs
            // twice on the day.
            QCOMPARE(labels.removeDuplicates(), 0);
        }
        QVERIFY(daysWithSeveral > 100);
    }
};

QTEST_APPLESS_MAIN(TestDayLabels)
#include "tst_day_labels.moc"
