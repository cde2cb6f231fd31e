#pragma once

#include "model/DayLogic.h"

#include <QString>
#include <QUuid>

namespace kelmo {

// A failure of loading or saving the data file: the repository's own two cases, a validation
// failure of one item, or a failure of the platform (file system, JSON) with its description.
class RepositoryError {
public:
    enum class Kind { invalidSchema, duplicateID, validation, platform };

    static RepositoryError invalidSchema(qint64 schema);
    static RepositoryError duplicateID(const QUuid& id);
    static RepositoryError validation(DayLogic::ValidationError error);
    static RepositoryError platform(QString description);

    Kind kind() const { return m_kind; }
    qint64 schema() const { return m_schema; }
    QUuid id() const { return m_id; }
    DayLogic::ValidationError validationError() const { return m_validation; }

    // The user-facing text.
    QString errorDescription() const;

    friend bool operator==(const RepositoryError&, const RepositoryError&) = default;

private:
    Kind m_kind = Kind::platform;
    qint64 m_schema = 0;
    QUuid m_id;
    DayLogic::ValidationError m_validation = DayLogic::ValidationError::emptyTitle;
    QString m_description;
};

} // namespace kelmo
