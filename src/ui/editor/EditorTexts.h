#pragma once

#include "model/ItemKind.h"

#include <QList>
#include <QString>

namespace kelmo::ui::EditorTexts {

// The title field's placeholder for a kind: "要做什么？", "谁的生日？", "什么值得记住？".
QString titlePlaceholder(ItemKind kind);
// The date field's label for a kind: "日期", "出生日期", "起始日期".
QString dateLabel(ItemKind kind);
// Only a task may go without a day, so only a task offers the "设置日期" switch.
bool offersDateSwitch(ItemKind kind);

// How early a birthday or an anniversary is reminded as well: "当天" (the day alone), then
// "提前 1 天", "提前 3 天", "提前 7 天", in the order the pop-up lists them.
struct RemindAheadOption {
    QString title;
    int days;
};
const QList<RemindAheadOption>& remindAheadOptions();
// Only birthdays and anniversaries are reminded ahead.
bool offersRemindAhead(ItemKind kind);

} // namespace kelmo::ui::EditorTexts
