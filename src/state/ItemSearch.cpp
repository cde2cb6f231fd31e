#include "state/ItemSearch.h"

namespace kelmo {

namespace {
bool hasOwnCaseRules(QLocale::Language language) {
    return language == QLocale::Turkish || language == QLocale::Azerbaijani ||
           language == QLocale::Lithuanian;
}
} // namespace

ItemSearch::ItemSearch(QString query, QLocale locale)
    : m_query(std::move(query)), m_locale(std::move(locale)),
      m_lowerByLocale(hasOwnCaseRules(m_locale.language())) {
    if (m_lowerByLocale)
        m_query = m_locale.toLower(m_query);
}

bool ItemSearch::matches(const DayItem& item) const {
    if (m_query.isEmpty())
        return true;
    return contains(item.title) || contains(item.note);
}

bool ItemSearch::contains(const QString& text) const {
    if (m_lowerByLocale)
        return m_locale.toLower(text).contains(m_query);
    return text.contains(m_query, Qt::CaseInsensitive);
}

} // namespace kelmo
