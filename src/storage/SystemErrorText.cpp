/*
 * Turns the error numbers a user can act on into short Chinese texts, and passes every other
 * number on to Qt's system error string.
 */
#include "storage/SystemErrorText.h"

#include <QtGlobal>
#include <cerrno>

namespace kelmo {

QString systemErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    // EACCES and EPERM read the same to the user.
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一级不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EEXIST:
        return QStringLiteral("同名的文件已存在");
    case ELOOP:
        return QStringLiteral("符号链接形成了循环");
    case ENAMETOOLONG:
        return QStringLiteral("路径太长");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EMFILE:
    // The per-process and system-wide limits on open files share one text.
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    default:
        // Any other number, zero included, gets the text that qt_error_string gives for it.
        return qt_error_string(errorNumber);
    }
}

} // namespace kelmo
