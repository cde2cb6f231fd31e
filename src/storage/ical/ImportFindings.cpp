/*
 * Turns a Findings record into sentences for the user. skippedTotal adds up the per-reason counts,
 * describe names the entries a reason leaves out, changeLines gives the encoding line first and
 * then a line for each counter above zero, and skipLines gives one line per reason with its count.
 * Only counts are read, so the lines can be built at any time after reading.
 */
#include "storage/ical/ImportFindings.h"

namespace kelmo::CalendarImport {

qsizetype Findings::skippedTotal() const {
    qsizetype total = 0;
    // A reason present with count 0 adds nothing; an empty map gives 0.
    for (const qsizetype count : skipped)
        total += count;
    return total;
}

QString describe(SkipReason reason) {
    switch (reason) {
    case SkipReason::cancelled:
        return QStringLiteral("已取消的日程或待办");
    case SkipReason::noTitle:
        return QStringLiteral("没有标题的内容");
    case SkipReason::noDate:
        return QStringLiteral("没有可识别日期的日程");
    case SkipReason::dueNotDate:
        return QStringLiteral("截止日期无法识别的待办");
    case SkipReason::dailyRule:
        return QStringLiteral("按天重复且不结束的日程");
    case SkipReason::weeklyRule:
        return QStringLiteral("按周重复且不结束的日程");
    case SkipReason::monthlyRule:
        return QStringLiteral("按月重复且不结束的日程");
    case SkipReason::otherRule:
        return QStringLiteral("其他重复规则（如每年第几个星期几、隔年、按小时）且不结束的日程");
    case SkipReason::extraDates:
        return QStringLiteral("在重复之外另加日期（RDATE）的日程");
    case SkipReason::changedInstance:
        return QStringLiteral("重复日程中单独改动或取消的某一次（RECURRENCE-ID）");
    case SkipReason::journal:
        return QStringLiteral("日志（VJOURNAL）");
    case SkipReason::seriesEnded:
        return QStringLiteral("已经全部过去的有限重复日程");
    case SkipReason::tooManyOccurrences:
        return QStringLiteral("剩余次数超过 100 次的有限重复日程");
    case SkipReason::invalid:
        return QStringLiteral("日期超出范围或内容无效的条目");
    }
    // Every enumerator returns above, so this is reached only for a value outside them, which gets
    // an empty name.
    return {};
}

QStringList changeLines(const Findings& findings) {
    QStringList lines;
    if (findings.encoding == Encoding::gb18030)
        lines << QStringLiteral("文件不是 UTF-8 编码，已按 GB18030 编码读取。");
    if (findings.timed > 0)
        lines << QStringLiteral("%1 项有具体时间，导入后只保留日期。").arg(findings.timed);
    // spans is keyed by the number of days, so lines come in ascending span length. %1 takes the
    // count, and both %2 take the key: {3: 2} gives "2 项跨越 3 天，导入为 3 天中的第一天。".
    for (auto span = findings.spans.cbegin(); span != findings.spans.cend(); ++span) {
        lines << QStringLiteral("%1 项跨越 %2 天，导入为 %2 天中的第一天。")
                     .arg(span.value())
                     .arg(span.key());
    }
    if (findings.finiteSeries > 0) {
        // One line covers every finite series together, with the total of tasks they became.
        lines << QStringLiteral("%1 个有结束的重复日程导入为今后的 %2 次，每次一件小事。")
                     .arg(findings.finiteSeries)
                     .arg(findings.seriesTasks);
    }
    if (findings.exceptionsDropped > 0) {
        lines << QStringLiteral("%1 项每年重复的日程有跳过的年份（EXDATE），导入后每年都会出现。")
                     .arg(findings.exceptionsDropped);
    }
    if (findings.leapDayMoved > 0) {
        lines << QStringLiteral("%1 项在 2 月 29 日的每年重复日程，平年导入后在 2 月 28 日。")
                     .arg(findings.leapDayMoved);
    }
    if (findings.lunarDayMoved > 0) {
        lines << QStringLiteral(
                     "%1 项农历重复日程在没有该日或该闰月的年份，导入后改在前一天或同名的月份。")
                     .arg(findings.lunarDayMoved);
    }
    return lines;
}

QStringList skipLines(const Findings& findings) {
    QStringList lines;
    // A QMap iterates in key order, so reasons come in the order the enum declares them. A reason
    // whose count is 0 gives no line.
    for (auto reason = findings.skipped.cbegin(); reason != findings.skipped.cend(); ++reason) {
        if (reason.value() > 0)
            lines << QStringLiteral("%1 %2 项").arg(describe(reason.key())).arg(reason.value());
    }
    return lines;
}

} // namespace kelmo::CalendarImport
