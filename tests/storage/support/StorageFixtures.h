#pragma once

#include "storage/DayDocument.h"
#include "storage/RepositoryError.h"

#include <QByteArray>
#include <QString>

namespace kelmo {
// Readable values in failure messages of QCOMPARE; found by argument-dependent lookup.
char* toString(const RepositoryError& error);
} // namespace kelmo

namespace kelmo::testing {

// An item that passes validation, with fixed timestamps so that files can be compared.
DayItem validItem(const QString& title = QStringLiteral("买菜"), ItemKind kind = ItemKind::task,
                  std::optional<Day> day = std::nullopt);
// Items of every shape: each kind, with and without day and completion, notes with line
// breaks, quotes, emoji and slashes, timestamps with many digits.
DayDocument variedDocument(int count, quint32 seed = 1);

QByteArray readFile(const QString& path);
// Writes the bytes directly (not atomically): for setting up a test only.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace kelmo::testing
