/*
 * Imports an iCalendar file from the command line. It parses the path and --yes, then takes the
 * data-folder lock only when confirmed. It loads the stored document, reads and decodes the file
 * against the clock's calendar and current time, and builds an ImportPlan against the existing
 * items. It always prints the plan's report. Without --yes it stops there with status 0. With
 * --yes it trims, stamps and validates the new items, appends them and saves the whole document.
 * Read failures return 1 with the importUnreadable prefix; wrong arguments return 2.
 */
#include "app/ImportCommand.h"

#include "model/DayLogic.h"
#include "state/AppServices.h"
#include "state/DataDirectory.h"
#include "state/StateMessages.h"
#include "storage/DataFolderLock.h"
#include "storage/LocalRepository.h"
#include "storage/ical/CalendarFile.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"
#include "storage/ical/InterchangeMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace kelmo {

namespace {

constexpr const char* option = "--import-ics";
constexpr const char* confirmOption = "--yes";

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Every failure before the save shares this "unreadable" lead message and exits with 1.
int fail(const QString& reason) {
    print(stderr, StateMessages::withReason(InterchangeMessages::importUnreadable(), reason));
    return 1;
}

// What the preview window says, line by line.
QStringList report(const ImportPlan& plan) {
    QStringList lines;
    const qsizetype total = plan.total(false);
    lines << (total > 0 ? QStringLiteral("将导入 %1 项").arg(total)
                        : QStringLiteral("没有可导入的内容"));
    for (ItemKind kind : allItemKinds)
        lines << QStringLiteral("  %1：%2 项").arg(title(kind)).arg(plan.count(kind, false));
    if (plan.duplicates() > 0) {
        lines << QStringLiteral(
                     "跳过重复的 %1 项：栖页里已有同一条记录，或已有标题和日期都相同的记录。")
                     .arg(plan.duplicates());
    }
    if (const QStringList titles = plan.shortenedTitles(false); !titles.isEmpty())
        lines << QStringLiteral("%1 个标题超过 200 个字符，导入时会截短。").arg(titles.size());
    if (const qsizetype notes = plan.shortenedNotes(false); notes > 0)
        lines << QStringLiteral("%1 条备注超过 20000 个字符，导入时会截短。").arg(notes);
    lines << CalendarImport::changeLines(plan.findings());
    if (plan.skipped() > 0) {
        lines << QStringLiteral("另有 %1 项无法导入，已略过：").arg(plan.skipped());
        for (const QString& line : CalendarImport::skipLines(plan.findings()))
            lines << QStringLiteral("  · ") + line;
    }
    return lines;
}

} // namespace

bool isImportCommand(int argc, char* argv[]) {
    return argc > 1 && std::strcmp(argv[1], option) == 0;
}

int runImportCommand(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QString path;
    bool confirmed = false;
    // Same argument rule as the export: a path and an optional --yes. A second path or an empty
    // argument is a usage error.
    bool usage = argc < 3 || argc > 4;
    for (int i = 2; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], confirmOption) == 0 && !confirmed)
            confirmed = true;
        else if (path.isEmpty() && argv[i][0] != '\0')
            path = QFile::decodeName(argv[i]);
        else
            usage = true;
    }
    if (usage || path.isEmpty()) {
        print(stderr, QStringLiteral("用法：kelmo --import-ics 文件名.ics [--yes]"));
        return 2;
    }

    const QString folder = resolveDataDirectory(*processEnvironment(), defaultDataDirectory());
    // Held from before the data file is read until it is written, as the window holds it: no
    // other 栖页 writes in between, and none runs on this folder meanwhile.
    DataFolderLock lock(folder);
    // A preview only reads, so the lock is taken only for a confirmed import. "busy" means another
    // instance holds the folder; "unsafe" and "foreign" print the lock's own explanation.
    if (confirmed) {
        switch (lock.take()) {
        case DataFolderLock::State::busy:
            return fail(
                QStringLiteral("另一个栖页正在使用这个数据文件夹（%1）；请在它的窗口里导入，"
                               "或退出它后再试。")
                    .arg(folder));
        case DataFolderLock::State::unsafe:
        case DataFolderLock::State::foreign:
            return fail(lock.problem());
        default:
            break;
        }
    }
    const LocalRepository repository(folder);
    auto document = repository.load();
    if (!document)
        return fail(document.error().errorDescription());

    const std::shared_ptr<Clock> clock = systemClock();
    const Calendar calendar = clock->calendar();
    const Timestamp now = timestampFromDateTime(clock->now());
    const auto bytes = CalendarFile::read(path);
    if (!bytes)
        return fail(bytes.error());
    auto read = CalendarImport::decode(*bytes, calendar, now);
    if (!read)
        return fail(read.error());
    const ImportPlan plan(document->items, std::move(*read));
    // The report is printed in both modes, so a confirmed import shows what it adds before
    // writing.
    print(stdout, report(plan).join(u'\n'));
    if (!confirmed) {
        print(stdout, QStringLiteral("没有导入任何内容；确认导入请加上 --yes。"));
        return 0;
    }
    // When confirmed but the plan adds nothing, the command ends with 0 and the data file is not
    // written.
    if (plan.total(false) == 0)
        return 0;

    // As the window's import stores them.
    QList<DayItem> items = plan.items(false);
    // All items get the same `now` as updatedAt. The first item that fails validation ends the
    // command with its title and reason. Because the append comes after this loop, nothing is
    // added when any item fails.
    for (DayItem& item : items) {
        item.title = DayLogic::trimmed(item.title);
        item.updatedAt = now;
        if (const auto valid = DayLogic::validate(item, calendar); !valid) {
            return fail(QStringLiteral("“%1”：%2")
                            .arg(item.title, DayLogic::errorDescription(valid.error())));
        }
    }
    // New items go after the existing ones, and the whole document is saved at once.
    document->items.append(items);
    if (const auto saved = repository.save(*document); !saved) {
        print(stderr, StateMessages::withReason(StateMessages::importFailed(),
                                                saved.error().errorDescription()));
        return 1;
    }
    // The count reported is the number of items actually added, with duplicates already left out
    // by the plan.
    print(stdout, StateMessages::imported(items.size()));
    return 0;
}

} // namespace kelmo
