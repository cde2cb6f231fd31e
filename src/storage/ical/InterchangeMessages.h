#pragma once

#include <QString>

// The fixed sentences of calendar-file import and export; a line feed and the reason follow.
namespace kelmo::InterchangeMessages {

inline QString exportFailed() {
    return QStringLiteral("日历文件未能导出。");
}
inline QString exportUnreadableData() {
    return QStringLiteral("本地数据未能读取，没有导出日历文件。");
}
inline QString importUnreadable() {
    return QStringLiteral("日历文件未能导入，原记录没有改动。");
}
inline QString exported(qsizetype count) {
    return QStringLiteral("已导出 %1 项").arg(count);
}

} // namespace kelmo::InterchangeMessages
