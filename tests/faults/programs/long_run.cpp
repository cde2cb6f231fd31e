// 10 000 successive edits through the real application state (real repository, real
// notification service, real preferences), with the resident and heap memory printed every
// 1 000 edits so that growth shows. Every save must succeed and the file must hold the state's
// document at the end; the exit status says whether it did.
//
//   faults_long_run [edits]            the run, in fresh folders under a temporary directory
//   faults_long_run --write-data DIR N writes a data file of N items into DIR and exits
#include "state/AppState.h"
#include "storage/LocalRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

using namespace kelmo;

namespace {

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

long heapKilobytes() {
    return long(mallinfo2().uordblks / 1024);
}

DayItem newItem(QRandomGenerator& random, int number) {
    static const ItemKind kinds[] = {ItemKind::task, ItemKind::birthday, ItemKind::anniversary};
    DayItem item;
    item.kind = kinds[random.bounded(3)];
    item.title = QStringLiteral("第 %1 件事 %2").arg(number).arg(QStringLiteral("买菜做饭"));
    item.note = QString(random.bounded(200), QChar(u'记'));
    item.remind = random.bounded(2) == 0;
    if (item.kind != ItemKind::task || random.bounded(2) == 0)
        item.day = Day(2026 + random.bounded(2), 1 + random.bounded(12), 1 + random.bounded(28));
    item.createdAt = 800000000.0 + number;
    item.updatedAt = item.createdAt;
    return item;
}

int writeData(const QString& directory, int count) {
    QRandomGenerator random(7);
    DayDocument document;
    for (int i = 0; i < count; ++i)
        document.items << newItem(random, i);
    if (const auto saved = LocalRepository(directory).save(document); !saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error().errorDescription()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--write-data") == 0)
        return writeData(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    const int edits = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    QTemporaryDir root;
    qputenv("KELMO_DATA_DIR", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root.filePath(QStringLiteral("state"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    writeData(root.filePath(QStringLiteral("data")), 200);

    QCoreApplication application(argc, argv);
    AppState state(AppServices::real());
    QCoreApplication::processEvents();
    if (!state.canWrite()) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(state.error().value_or("")));
        return 1;
    }

    QRandomGenerator random(11);
    QElapsedTimer clock;
    clock.start();
    std::printf("%8s %10s %10s %7s %9s\n", "edits", "rss KiB", "heap KiB", "items", "seconds");
    std::printf("%8d %10ld %10ld %7lld %9.1f\n", 0, residentKilobytes(), heapKilobytes(),
                static_cast<long long>(state.items().size()), 0.0);
    int failures = 0;
    for (int edit = 1; edit <= edits; ++edit) {
        const QList<DayItem>& items = state.items();
        const DayItem some = items.isEmpty() ? DayItem{} : items[random.bounded(items.size())];
        switch (edit % 5) {
        case 0:
            if (!state.save(newItem(random, 1000 + edit)))
                ++failures;
            break;
        case 1:
            state.toggleImportant(some);
            break;
        case 2:
            if (some.kind == ItemKind::task)
                state.toggleCompleted(some);
            else
                state.toggleImportant(some);
            break;
        case 3: {
            DayItem changed = some;
            changed.note = QString(random.bounded(300), QChar(u'改'));
            if (!state.save(changed))
                ++failures;
            break;
        }
        case 4:
            state.remove(items.first());
            break;
        }
        if (state.error()) {
            ++failures;
            std::fprintf(stderr, "edit %d: %s\n", edit, qPrintable(*state.error()));
            state.setError(std::nullopt);
        }
        // One turn of the event loop per edit, as the window gives: feedback timers and the
        // notification service's batched writes run here.
        QCoreApplication::processEvents();
        if (edit % 1000 == 0) {
            std::printf("%8d %10ld %10ld %7lld %9.1f\n", edit, residentKilobytes(), heapKilobytes(),
                        static_cast<long long>(state.items().size()), clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }

    state.waitForWrites();
    if (state.error()) {
        ++failures;
        std::fprintf(stderr, "last edits: %s\n", qPrintable(*state.error()));
    }
    const auto stored = state.repository()->load();
    const bool complete = stored && *stored == state.document();
    std::printf("failed edits: %d; file equals the state's document: %s\n", failures,
                complete ? "yes" : "NO");
    return failures == 0 && complete ? 0 : 1;
}
