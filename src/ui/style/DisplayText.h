#pragma once

#include <QString>

namespace kelmo::ui::DisplayText {

// Text from the data file is shown as the file holds it, with two exceptions that only a text
// made to jam the renderer meets: a grapheme cluster ends before its combining mark number
// `maxMarks` + 1 and within `maxClusterUnits` UTF-16 units (a letter followed by a million
// accents costs seconds to shape and draw), and a text keeps a bounded number of clusters.
// Every cluster of a living script and every emoji sequence stays whole.
inline constexpr int maxMarks = 8;
inline constexpr int maxClusterUnits = 32;
// More than any valid title (200 characters) with room for blanks around it.
inline constexpr qsizetype maxClusters = 1000;

struct Shown {
    QString text;
    bool cut = false; // clusters beyond the limit were left out
};

// `text` with every cluster tamed and at most `clusters` clusters.
Shown shortened(const QString& text, qsizetype clusters = maxClusters);

// `text` with every cluster tamed, however long it is: for fields the user edits, where
// dropping text would lose it.
QString tamed(const QString& text);

// The shortened text for one place that names an item (a dialog's title, an accessible
// name), ending in "…" when it was cut.
QString line(const QString& text, qsizetype clusters = maxClusters);

} // namespace kelmo::ui::DisplayText
