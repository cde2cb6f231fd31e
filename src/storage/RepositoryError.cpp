/*
 * Each factory sets the kind and only the one field that its case reads, leaving every other field
 * at its default. Because of that, the defaulted equality compares two errors of the same kind by
 * that one value, for example two duplicateID errors by their ID.
 */
#include "storage/RepositoryError.h"

#include "model/DayItem.h"

namespace kelmo {

RepositoryError RepositoryError::invalidSchema(qint64 schema) {
    RepositoryError e;
    e.m_kind = Kind::invalidSchema;
    e.m_schema = schema;
    return e;
}

RepositoryError RepositoryError::duplicateID(const QUuid& id) {
    RepositoryError e;
    e.m_kind = Kind::duplicateID;
    e.m_id = id;
    return e;
}

RepositoryError RepositoryError::validation(DayLogic::ValidationError error) {
    RepositoryError e;
    e.m_kind = Kind::validation;
    e.m_validation = error;
    return e;
}

RepositoryError RepositoryError::platform(QString description) {
    RepositoryError e;
    e.m_kind = Kind::platform;
    e.m_description = std::move(description);
    return e;
}

// The schema and duplicate-ID texts append the offending number or ID. A validation error takes
// DayLogic's own text, and a platform error returns its stored description unchanged.
QString RepositoryError::errorDescription() const {
    switch (m_kind) {
    case Kind::invalidSchema:
        return QStringLiteral("不支持的数据 schema：") + QString::number(m_schema);
    case Kind::duplicateID:
        return QStringLiteral("数据中存在重复 ID：") + uuidText(m_id);
    case Kind::validation:
        return DayLogic::errorDescription(m_validation);
    case Kind::platform:
        return m_description;
    }
    // Every enumerator returns above, so this is reached only when m_kind holds a value that names
    // none of the four kinds; it then gives an empty text.
    return {};
}

} // namespace kelmo
