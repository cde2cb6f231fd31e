/*
 * Supplies the per-kind texts and choices of the item form: title placeholders, date labels, which
 * kinds offer the date switch and the remind-ahead choice, and the list of remind-ahead options.
 */
#include "ui/editor/EditorTexts.h"

#include "model/DayItem.h"

namespace kelmo::ui::EditorTexts {

QString titlePlaceholder(ItemKind kind) {
    switch (kind) {
    case ItemKind::task:
        return QStringLiteral("要做什么？");
    case ItemKind::birthday:
        return QStringLiteral("谁的生日？");
    case ItemKind::anniversary:
        return QStringLiteral("什么值得记住？");
    }
    // Reached only for a value outside the three kinds; the empty string then leaves the field
    // without a placeholder.
    return {};
}

QString dateLabel(ItemKind kind) {
    switch (kind) {
    case ItemKind::task:
        return QStringLiteral("日期");
    case ItemKind::birthday:
        return QStringLiteral("出生日期");
    case ItemKind::anniversary:
        return QStringLiteral("起始日期");
    }
    return {};
}

bool offersDateSwitch(ItemKind kind) {
    return kind == ItemKind::task;
}

const QList<RemindAheadOption>& remindAheadOptions() {
    // Built once on first call and shared after; 0 days stands for the day itself.
    static const QList<RemindAheadOption> options = [] {
        // Read after the box "当天 09:00 提醒" as one sentence: "当天 09:00 提醒 并提前 3 天".
        QList<RemindAheadOption> list{{QStringLiteral("仅当天"), 0}};
        for (const int days : remindAheadChoices)
            list.append({QStringLiteral("并提前 %1 天").arg(days), days});
        return list;
    }();
    return options;
}

bool offersRemindAhead(ItemKind kind) {
    return kind != ItemKind::task;
}

} // namespace kelmo::ui::EditorTexts
