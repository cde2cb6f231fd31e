#pragma once

#include "model/DayItem.h"
#include "storage/JsonReader.h"
#include "storage/JsonWriter.h"

#include <QString>
#include <expected>

namespace kelmo::ItemFormat {

// One item object of the data file, members in ascending order of their names.
void write(JsonWriter& out, const DayItem& item);

// The item object at the reader. A syntax error leaves `reader.failed()` set. A shape error (a
// value that is not an object, a missing member, a wrong type, an unknown kind) is returned
// after the whole value has been read, so that the reader can go on past it.
std::expected<DayItem, QString> read(JsonReader& reader);

} // namespace kelmo::ItemFormat
