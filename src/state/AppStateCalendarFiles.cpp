/*
 * Writes the items to a calendar file and reads one back into an import plan, each through
 * m_calendarFiles.start with a work step that turns the items into an expected value and a
 * finishing step that reports it. Both refuse at once when canWrite() is false. The work steps
 * capture only the path and values read beforehand, never this; only the finishing steps call back
 * into the state.
 */
#include "state/AppState.h"
#include "state/ApplicationFiles.h"
#include "state/StateMessages.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarFile.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"
#include "storage/ical/InterchangeMessages.h"

#include <expected>

namespace kelmo {

bool AppState::exportCalendarFile(const QString& path) {
    if (!canWrite())
        return false;
    // A path that applicationFiles() refuses is reported as a failed export, with the refusal as
    // its reason, before any work starts.
    if (const auto refusal = applicationFiles().refusalToWrite(path)) {
        setError(StateMessages::withReason(InterchangeMessages::exportFailed(), *refusal));
        return false;
    }
    using Outcome = std::expected<qsizetype, QString>;
    // Read once here, so the work step needs nothing from the state.
    const Day from = currentDay();
    return m_calendarFiles.start<Outcome>(
        items(),
        [path, from](const QList<DayItem>& items) -> Outcome {
            if (const auto written = CalendarFile::write(path, CalendarExport::encode(items, from));
                !written)
                return std::unexpected(written.error());
            // On success the outcome is the number of items handed to the encoder.
            return items.size();
        },
        [this](const Outcome& outcome) {
            if (outcome)
                notify(InterchangeMessages::exported(*outcome));
            else
                setError(StateMessages::withReason(InterchangeMessages::exportFailed(),
                                                   outcome.error()));
        });
}

bool AppState::readCalendarFile(const QString& path, std::function<void(ImportPlan)> preview) {
    if (!canWrite())
        return false;
    using Outcome = std::expected<ImportPlan, QString>;
    const Calendar calendar = this->calendar();
    const Timestamp now = nowTimestamp();
    return m_calendarFiles.start<Outcome>(
        items(),
        [path, calendar, now](const QList<DayItem>& items) -> Outcome {
            const auto bytes = CalendarFile::read(path);
            if (!bytes)
                return std::unexpected(bytes.error());
            auto read = CalendarImport::decode(*bytes, calendar, now);
            if (!read)
                return std::unexpected(read.error());
            // The plan sets the decoded items against the items given to the work step; preview
            // receives it only on success, and otherwise the unreadable-import error is set.
            return ImportPlan(items, std::move(*read));
        },
        [this, preview = std::move(preview)](Outcome outcome) {
            if (outcome)
                preview(std::move(*outcome));
            else
                setError(StateMessages::withReason(InterchangeMessages::importUnreadable(),
                                                   outcome.error()));
        });
}

} // namespace kelmo
