#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/StateMessages.h"

namespace kelmo {

bool AppState::addItems(const QList<DayItem>& items) {
    if (!writable())
        return false;

    const auto fail = [this](const QString& reason) {
        setError(StateMessages::withReason(StateMessages::importFailed(), reason));
        return false;
    };
    const Timestamp now = nowTimestamp();
    const Calendar calendar = this->calendar();
    DayDocument next{m_document.schema, m_document.items};
    next.items.reserve(next.items.size() + items.size());
    for (const DayItem& item : items) {
        DayItem copy = item;
        copy.title = DayLogic::trimmed(copy.title);
        copy.updatedAt = now;
        if (const auto valid = DayLogic::validate(copy, calendar); !valid) {
            return fail(QStringLiteral("“%1”：%2")
                            .arg(copy.title, DayLogic::errorDescription(valid.error())));
        }
        next.items.append(std::move(copy));
    }

    if (const auto written = m_repository->save(next); !written)
        return fail(written.error().errorDescription());

    setDocument(std::move(next));
    scheduleNotifications();
    notify(StateMessages::imported(items.size()));
    return true;
}

} // namespace kelmo
