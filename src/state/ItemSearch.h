#pragma once

#include "model/DayItem.h"

#include <QLocale>
#include <QString>

namespace kelmo {

// Whether an item's title or note contains the query, ignoring case by the rules of `locale`
// but not accents. The query is taken as it is: not trimmed, and an empty one matches all.
class ItemSearch {
public:
    explicit ItemSearch(QString query, QLocale locale = QLocale());

    bool matches(const DayItem& item) const;

private:
    bool contains(const QString& text) const;

    QString m_query;
    QLocale m_locale;
    // Set for the few languages whose case mapping differs from the default (dotted and
    // dotless i in Turkish and Azerbaijani, the kept dot of Lithuanian); they compare texts
    // lowered by the locale, all others use Unicode case folding without a copy.
    bool m_lowerByLocale = false;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
};

} // namespace kelmo
