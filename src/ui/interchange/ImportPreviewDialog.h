#pragma once

#include "storage/ical/ImportPlan.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;
class QCheckBox;

namespace kelmo::ui {

// Shows, before anything is written, what importing a calendar file would add: how many items
// of each kind, the duplicates (left out unless the user asks for them), what the file holds
// that cannot be imported, and the titles and notes that will be shortened. "导入" accepts.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(ImportPlan plan, const QString& fileName, QWidget* parent = nullptr);

    const ImportPlan& plan() const { return m_plan; }
    bool skipDuplicates() const;
    // The items to store as the dialog stands.
    QList<DayItem> items() const { return m_plan.items(!skipDuplicates()); }

private:
    QWidget* buildHeader(const QString& fileName);
    QWidget* buildCounts();
    QWidget* buildFooter();
    void refresh();

    ImportPlan m_plan;
    QLabel* m_summary = nullptr;
    QMap<ItemKind, QLabel*> m_counts;
    QCheckBox* m_skipDuplicates = nullptr;
    QLabel* m_shortened = nullptr;
    QPushButton* m_importButton = nullptr;
};

} // namespace kelmo::ui
