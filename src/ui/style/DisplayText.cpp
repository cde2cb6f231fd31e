#include "ui/style/DisplayText.h"

#include <QTextBoundaryFinder>
#include <array>
#include <limits>

namespace kelmo::ui::DisplayText {

namespace {

bool isMark(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Appends `cluster` to `out`, tamed.
void appendCluster(QString& out, QStringView cluster) {
    // The first code point and up to `maxMarks` more cannot break either limit.
    if (cluster.size() <= maxMarks + 1) {
        out.append(cluster);
        return;
    }
    qsizetype kept = 0;
    int marks = 0;
    for (qsizetype i = 0; i < cluster.size();) {
        qsizetype units = 1;
        char32_t codePoint = cluster[i].unicode();
        if (cluster[i].isHighSurrogate() && i + 1 < cluster.size() &&
            cluster[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(cluster[i], cluster[i + 1]);
            units = 2;
        }
        // Past either limit the rest of the cluster is left out, unread.
        if (i > 0 && isMark(codePoint) && marks++ == maxMarks)
            break;
        if (kept + units > maxClusterUnits)
            break;
        out.append(cluster.sliced(i, units));
        kept += units;
        i += units;
    }
}

// Below U+0300 (where the combining marks begin) every code unit is a cluster of its own but
// for CR LF, so a short text there needs no segmentation.
bool isPlain(const QString& text, qsizetype clusters) {
    if (text.size() > clusters)
        return false;
    for (const QChar c : text)
        if (c.unicode() >= 0x0300)
            return false;
    return true;
}

// Showing one item lays its texts out several times (at its natural and its fitted width, and
// names for screen readers); a long text is segmented once. Each entry holds its text, so the
// text's buffer cannot be freed and reused while it is remembered: the same buffer is the same
// text.
struct Remembered {
    QString text;
    qsizetype clusters = 0;
    Shown shown;
};
constexpr qsizetype rememberFrom = 4096;
thread_local std::array<Remembered, 8> remembered;
thread_local std::size_t nextToForget = 0;

Shown segment(const QString& text, qsizetype clusters) {
    Shown shown;
    // Text is copied only from the first cluster that needs taming; until then the result
    // shares the item's own string.
    bool copying = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype count = 0;
    while (start < text.size()) {
        if (count == clusters) {
            shown.cut = true;
            break;
        }
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        if (!copying && cluster.size() > maxMarks + 1) {
            shown.text = text.left(start);
            copying = true;
        }
        if (copying)
            appendCluster(shown.text, cluster);
        ++count;
        start = end;
    }
    if (!copying)
        shown.text = shown.cut ? text.left(start) : text;
    return shown;
}

} // namespace

Shown shortened(const QString& text, qsizetype clusters) {
    if (isPlain(text, clusters))
        return {text, false};
    if (text.size() < rememberFrom)
        return segment(text, clusters);
    for (const Remembered& entry : remembered)
        if (entry.clusters == clusters && entry.text.size() == text.size() &&
            entry.text.constData() == text.constData())
            return entry.shown;
    Remembered& entry = remembered[nextToForget++ % remembered.size()];
    entry = {text, clusters, segment(text, clusters)};
    return entry.shown;
}

QString tamed(const QString& text) {
    return shortened(text, std::numeric_limits<qsizetype>::max()).text;
}

QString line(const QString& text, qsizetype clusters) {
    Shown shown = shortened(text, clusters);
    if (shown.cut)
        shown.text += QChar(0x2026);
    return shown.text;
}

} // namespace kelmo::ui::DisplayText
