#include "state/ItemSearch.h"

namespace kelmo {

namespace {
bool hasOwnCaseRules(QLocale::Language language) {
    return language == QLocale::Turkish || language == QLocale::Azerbaijani ||
           language == QLocale::Lithuanian;
}

// True when no character of `text` has a case variant, as with Han text: then a
// case-insensitive match is an exact match, and the exact search is several times faster.
// A character qualifies when it is not a cased letter, has no upper, lower or folded form of
// its own and is no folding target of another character (those are all cased or have forms).
bool isCaseless(QStringView text) {
    for (const uint c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
            return false;
        default:
            break;
        }
        if (QChar::toLower(c) != c || QChar::toUpper(c) != c || QChar::toCaseFolded(c) != c)
            return false;
    }
    return true;
}
} // namespace

ItemSearch::ItemSearch(QString query, QLocale locale)
    : m_query(std::move(query)), m_locale(std::move(locale)),
      m_lowerByLocale(hasOwnCaseRules(m_locale.language())) {
    if (m_lowerByLocale)
        m_query = m_locale.toLower(m_query);
    else if (isCaseless(m_query))
        m_sensitivity = Qt::CaseSensitive;
}

bool ItemSearch::matches(const DayItem& item) const {
    if (m_query.isEmpty())
        return true;
    return contains(item.title) || contains(item.note);
}

bool ItemSearch::contains(const QString& text) const {
    if (m_lowerByLocale)
        return m_locale.toLower(text).contains(m_query);
    return text.contains(m_query, m_sensitivity);
}

} // namespace kelmo
