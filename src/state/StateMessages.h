#pragma once

#include <QString>

// The fixed texts the state reports in `error` and `feedback`.
namespace kelmo::StateMessages {

inline QString loadFailed() {
    return QStringLiteral("本地数据未能读取，原文件已保留。请先检查数据目录，暂不写入新内容。");
}
inline QString saveFailed() {
    return QStringLiteral("保存未完成，原记录已保留。");
}
inline QString removeFailed() {
    return QStringLiteral("删除未完成，原记录已保留。");
}
inline QString importFailed() {
    return QStringLiteral("导入未完成，原记录已保留。");
}
inline QString imported(qsizetype count) {
    return QStringLiteral("已导入 %1 项").arg(count);
}
inline QString holidaysKept(int year) {
    return QStringLiteral("已使用 %1 年的节假日安排").arg(year);
}
inline QString holidaysNotKept(int year) {
    return QStringLiteral("%1 年的节假日安排未能保存：").arg(year);
}
inline QString removed() {
    return QStringLiteral("已删除");
}
inline QString taskCompleted() {
    return QStringLiteral("完成一件小事");
}
inline QString taskReopened() {
    return QStringLiteral("已恢复为待办");
}
// A save from the editor, when the file changed meanwhile: `fields` names the user's fields
// (joined with "、") that replaced changes made elsewhere.
inline QString savedOverOutsideChanges(const QString& fields) {
    return QStringLiteral("已保存；%1覆盖了在别处所做的更改").arg(fields);
}
inline QString savedAfterRemovedElsewhere() {
    return QStringLiteral("已保存；这一项曾在别处删除，现已重新加入");
}

// The data file, when someone else changed it.
inline QString outsideChangesLoaded() {
    return QStringLiteral("已载入在别处所做的更改");
}
inline QString dataFileRemoved() {
    return QStringLiteral("数据文件已在别处删除，下次更改时会重新创建");
}
inline QString dataFileRecreated() {
    return QStringLiteral("已重新创建数据文件");
}
inline QString dataFileReadableAgain() {
    return QStringLiteral("数据文件已恢复，可以继续编辑");
}
inline QString permissionFailed() {
    return QStringLiteral("通知权限未开启：");
}
inline QString reminderFailed() {
    return QStringLiteral("记录已保存，但提醒未能安排：");
}
inline QString notificationsOn() {
    return QStringLiteral("通知已开启");
}
// Said when turning notifications on also made the application start at login.
inline QString notificationsOnWithLoginStart() {
    return QStringLiteral("通知已开启；栖页将在登录后于后台运行，以便按时提醒（可在“设置”中关闭）");
}
inline QString notificationsOff() {
    return QStringLiteral("可在系统设置中开启栖页通知");
}

inline QString loginStartOnFailed() {
    return QStringLiteral("未能设置登录后在后台运行：");
}
inline QString loginStartOffFailed() {
    return QStringLiteral("未能取消登录后在后台运行：");
}

// A fixed sentence, one line feed, then the reason.
// Quitting while changes could not be written, and what became of them.
inline QString unsavedChanges() {
    return QStringLiteral("有更改尚未保存：");
}
inline QString recoveryCopyKept(const QString& path) {
    return QStringLiteral("上次退出时有更改未能写入数据文件，已另存为恢复副本：\n%1\n"
                          "栖页没有把它并入现在的记录。它的格式与 data.json 相同，"
                          "可以从中找回这些更改。")
        .arg(path);
}
inline QString recoveryCopyWritten(const QString& path) {
    return QStringLiteral("有更改未能写入数据文件，已另存为恢复副本：%1").arg(path);
}
inline QString recoveryCopyFailed() {
    return QStringLiteral("有更改未能写入数据文件，也未能另存为恢复副本：");
}

inline QString withReason(const QString& sentence, const QString& reason) {
    return sentence + QLatin1Char('\n') + reason;
}

} // namespace kelmo::StateMessages
