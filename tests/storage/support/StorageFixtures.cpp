/*
 * Test data and file helpers for storage tests: a fixed valid item, a seeded pseudo-random
 * document with awkward texts, and raw file reads and writes. A toString overload lets QCOMPARE
 * print a RepositoryError by its description.
 */
#include "support/StorageFixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace kelmo {

// QTest finds this by lookup in the error's namespace when a comparison fails. It frees the
// returned buffer itself.
char* toString(const RepositoryError& error) {
    return QTest::toString(error.errorDescription());
}

} // namespace kelmo

namespace kelmo::testing {

DayItem validItem(const QString& title, ItemKind kind, std::optional<Day> day) {
    DayItem item;
    item.title = title;
    item.kind = kind;
    item.day = day;
    item.createdAt = 787654321.12345695;
    item.updatedAt = 787654321.5;
    return item;
}

// The same count and seed always give the same document. The titles and notes cover quotes,
// backslashes, tabs, mixed line breaks, control characters, very long texts and joined emoji.
DayDocument variedDocument(int count, quint32 seed) {
    static const QStringList titles{QStringLiteral("买菜"),
                                    QStringLiteral("妈妈生日"),
                                    QStringLiteral("Pay \"rent\" / bills"),
                                    QStringLiteral("结婚纪念日 👨‍👩‍👧‍👦"),
                                    QStringLiteral("Back\\slash\ttab"),
                                    QStringLiteral("長い題名 ") + QString(150, QChar(u'字'))};
    static const QStringList notes{QString(), QStringLiteral("第一行\n第二行\r\n第三行"),
                                   QStringLiteral("https://example.org/a?b=c"),
                                   QString(2000, QChar(u'x')),
                                   QStringLiteral("控制字符 \u0001\u001f 结束")};
    QRandomGenerator random(seed);
    DayDocument document;
    document.items.reserve(count);
    for (int i = 0; i < count; ++i) {
        DayItem item;
        quint32 bits[4];
        // Four random 32-bit words make the 16 bytes of the id, so ids also repeat with the seed.
        random.fillRange(bits);
        item.id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bits), 16));
        item.kind = allItemKinds[random.bounded(3)];
        item.title = titles[random.bounded(titles.size())];
        item.note = notes[random.bounded(notes.size())];
        // Non-task items always get a day, tasks half the time. Days run 1900–2099 and stop at 28,
        // so every month is valid.
        if (item.kind != ItemKind::task || random.bounded(2) == 0)
            item.day =
                Day(1900 + random.bounded(200), 1 + random.bounded(12), 1 + random.bounded(28));
        item.important = random.bounded(4) == 0;
        item.remind = random.bounded(3) == 0;
        item.createdAt = 600000000.0 + random.generateDouble() * 200000000.0;
        // updatedAt is never before createdAt. About half the tasks are completed, less than a
        // second after updatedAt.
        item.updatedAt = item.createdAt + random.bounded(100000);
        if (item.kind == ItemKind::task && random.bounded(2) == 0)
            item.completedAt = item.updatedAt + random.generateDouble();
        document.items.append(item);
    }
    return document;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Stops the whole test run on a failed open or a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace kelmo::testing
