#pragma once

#include "storage/DayDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <expected>

namespace kelmo::DocumentCodec {

// The file's text: pretty-printed, members sorted by name at every level. The same document
// always gives the same bytes.
QByteArray encode(const DayDocument& document);
// Parses the file's text; syntax and shape problems give a description. Validation is not
// done here. A file whose schema is not 1 and whose items cannot be read in this layout gives
// its schema and no items, so that validation reports the unsupported schema.
std::expected<DayDocument, QString> decode(QByteArrayView bytes);

} // namespace kelmo::DocumentCodec
