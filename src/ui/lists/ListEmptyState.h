#pragma once

#include "state/AppSection.h"

#include <QString>
#include <optional>

namespace kelmo::ui {

// What an empty list says: its message, the symbol above it and the label of its button.
struct EmptyStateContent {
    QString title;
    QString symbol;
    std::optional<QString> action;

    friend bool operator==(const EmptyStateContent&, const EmptyStateContent&) = default;
};

// The empty state of a list section. Any query, even one of blanks, counts as a search.
EmptyStateContent listEmptyState(AppSection section, const QString& query);

// The empty state of a day without items in the agenda.
EmptyStateContent agendaEmptyState();

} // namespace kelmo::ui
