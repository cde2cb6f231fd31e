#pragma once

#include "model/DayItem.h"
#include "storage/JsonReader.h"

#include <QList>
#include <optional>

namespace kelmo {

// How the item list of a long data file is split to be read on several threads at once.
struct ItemSplit {
    // Parts read at once; 1 reads on the calling thread alone.
    int parts = 1;
    // No part is made smaller than this: for less text a thread costs more than it saves.
    qsizetype minPartBytes = 0;
    // False reads the parts one after another on the calling thread, with the same result: for
    // trying many splits quickly.
    bool onThreads = true;

    // One part per hardware thread, none under 256 KB.
    static ItemSplit forThisMachine();
};

namespace ItemsInParts {

// Reads the items of the array that `reader` has just entered, in parts that each begin where a
// line break and the first item's indentation come before an item, each part on its own thread.
// A raw line break cannot stand inside a string, so in the layout the data file is written in
// such a place lies between two items. Whether it really does is only known afterwards: every
// part must read as items without any fault and end exactly where the next part begins, the
// last one at the end of the array. Then the items are returned in order, exactly as reading
// them one after another gives them, and the reader stands after the array. Otherwise (the
// items on one line, a fault anywhere, parts that do not join up, too little text to split)
// nothing is returned and the reader is as it was: reading the items one after another then
// gives the result or the error, with its position, that the text has.
std::optional<QList<DayItem>> read(JsonReader& reader, ItemSplit split);

} // namespace ItemsInParts

} // namespace kelmo
