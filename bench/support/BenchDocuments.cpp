/*
 * Builds the synthetic documents the benchmarks run on. variedDocument draws every field of every
 * item from a generator seeded with the count, so a given count always yields the same items in
 * the same order. birthdays starts from that document and overwrites kind, calendar, completion
 * and day, drawing the days from a second generator.
 */
#include "support/BenchDocuments.h"

#include <QRandomGenerator>
#include <QStringList>

namespace kelmo::bench {

DayDocument variedDocument(int count) {
    static const QStringList titles{QStringLiteral("买菜"),
                                    QStringLiteral("妈妈生日"),
                                    QStringLiteral("交房租"),
                                    QStringLiteral("Pay \"rent\" / bills"),
                                    QStringLiteral("结婚纪念日 👨‍👩‍👧‍👦"),
                                    QStringLiteral("给 👍🏽 的朋友回信"),
                                    QStringLiteral("预约牙医，顺便取快递"),
                                    QStringLiteral("長い題名 ") + QString(150, QChar(u'字'))};
    // Mostly short or empty notes, now and then a long one.
    static const QStringList notes{QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QStringLiteral("记得带伞"),
                                   QStringLiteral("第一行\n第二行\r\n第三行"),
                                   QStringLiteral("https://example.org/a?b=c"),
                                   QString(100, QChar(u'记')),
                                   QStringLiteral("🇨🇳 ") + QString(300, QChar(u'x')),
                                   QString(1000, QChar(u'长'))};
    // For example, 10000 gives the same ids, titles and days on every run, and 1000 gives a
    // different set.
    QRandomGenerator random{quint32(count)};
    DayDocument document;
    document.items.reserve(count);
    for (int i = 0; i < count; ++i) {
        DayItem item;
        quint32 bits[4];
        random.fillRange(bits);
        item.id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bits), 16));
        item.kind = allItemKinds[random.bounded(3)];
        item.title = titles[random.bounded(titles.size())];
        item.note = notes[random.bounded(notes.size())];
        // Birthdays and anniversaries in the past, tasks around the present.
        if (item.kind != ItemKind::task)
            item.day =
                Day(1940 + random.bounded(86), 1 + random.bounded(12), 1 + random.bounded(28));
        else if (random.bounded(2) == 0)
            item.day =
                Day(2020 + random.bounded(10), 1 + random.bounded(12), 1 + random.bounded(28));
        item.important = random.bounded(4) == 0;
        item.remind = random.bounded(3) == 0;
        // createdAt falls between 600000000 and 800000000, and updatedAt up to 99999 later. On
        // about half the tasks, completedAt comes less than 1 after updatedAt, so the three stay
        // in order.
        item.createdAt = 600000000.0 + random.generateDouble() * 200000000.0;
        item.updatedAt = item.createdAt + random.bounded(100000);
        if (item.kind == ItemKind::task && random.bounded(2) == 0)
            item.completedAt = item.updatedAt + random.generateDouble();
        document.items.append(item);
    }
    return document;
}

DayDocument birthdays(int count, CalendarSystem calendar) {
    DayDocument document = variedDocument(count);
    // Seeded with count plus one, so these days do not repeat the draws above.
    QRandomGenerator random{quint32(count) + 1};
    for (DayItem& item : document.items) {
        item.kind = ItemKind::birthday;
        item.calendar = calendar;
        // Every item becomes open, including tasks that were completed.
        item.completedAt.reset();
        item.day = Day(1930 + random.bounded(95), 1 + random.bounded(12), 1 + random.bounded(28));
    }
    return document;
}

} // namespace kelmo::bench
