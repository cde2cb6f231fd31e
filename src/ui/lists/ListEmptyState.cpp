/*
 * Chooses the message, symbol and button label an empty list shows.
 */
#include "ui/lists/ListEmptyState.h"

namespace kelmo::ui {

EmptyStateContent listEmptyState(AppSection section, const QString& query) {
    // A search outranks the section and offers no button.
    if (!query.isEmpty())
        return {QStringLiteral("没有找到相关记录"), QStringLiteral("magnifyingglass"),
                std::nullopt};
    switch (section) {
    case AppSection::completed:
        return {QStringLiteral("还没有已完成的小事"), symbol(section), std::nullopt};
    case AppSection::anniversaries:
        return {QStringLiteral("记下一个特别的日子"), symbol(section), QStringLiteral("新建")};
    // The calendar section falls through to the tasks wording below the switch.
    case AppSection::calendar:
    case AppSection::tasks:
        break;
    }
    return {QStringLiteral("暂时没有待办"), symbol(section), QStringLiteral("新建")};
}

EmptyStateContent agendaEmptyState() {
    return {QStringLiteral("这一天没有日程"), QStringLiteral("calendar"),
            QStringLiteral("添加日程")};
}

} // namespace kelmo::ui
