#pragma once

#include "model/DayItem.h"

#include <QLocale>
#include <QString>

namespace kelmo {

// Whether an item's title or note contains the query, ignoring case by the rules of `locale`
// but not accents. Both sides are compared in a caseless form: Unicode full case folding
// ("Straße" holds "strasse") between canonical decomposition and composition, so that a
// precomposed and a decomposed accent are the same letter. The query is taken as it is: not
// trimmed, and an empty one matches all.
class ItemSearch {
public:
    explicit ItemSearch(QString query, const QLocale& locale = QLocale());

    bool matches(const DayItem& item) const;
    // Whether it matches every item.
    bool matchesAll() const { return m_query.isEmpty(); }
    // Whether every item this search matches is matched by `wider` too, as when a query grows
    // by what is typed after it: its matches can then be sought among those of `wider`.
    bool narrows(const ItemSearch& wider) const;

    friend bool operator==(const ItemSearch&, const ItemSearch&) = default;

private:
    bool contains(const QString& text) const;

    // In Turkish and Azerbaijani I pairs with dotless ı and İ with i; elsewhere both with i.
    bool m_turkic = false;
    QString m_query; // in its caseless form
};

} // namespace kelmo
