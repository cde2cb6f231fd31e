/*
 * Puts the widget file dialog into a Chinese locale and places a proxy model in front of its
 * file-system model. The proxy rewrites the size, kind and date columns and the header titles. The
 * constructor then opens in the detail view and sizes the columns through the dialog's internal
 * tree view, which it finds by object name.
 */
#include "ui/interchange/ChineseFileDialog.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

namespace kelmo::ui {

namespace {
// These indices follow the column order of the file system model.
constexpr int nameColumn = 0;
constexpr int sizeColumn = 1;
constexpr int typeColumn = 2;
constexpr int dateColumn = 3;

// The locale is built once, on first use, and shared by every dialog.
const QLocale& chinese() {
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

bool isCalendarFile(const QFileInfo& info) {
    static const QStringList suffixes{QStringLiteral("ics"), QStringLiteral("ical"),
                                      QStringLiteral("ifb"), QStringLiteral("icalendar")};
    // The comparison ignores case, so "Holidays.ICS" counts as a calendar file.
    return suffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

// The file system model writes sizes and dates in the process's system locale and kinds in
// English; this writes them in Chinese.
class ChineseColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // Only display text of the size, kind and date columns is replaced. Every other role and
        // the name column pass through unchanged.
        if (role != Qt::DisplayRole || index.column() == nameColumn)
            return QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // If the source is not a file system model, no file info is available, so the source's own
        // text is shown.
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case sizeColumn:
            // Folders show no size. Files use 1024-based units with one decimal in the Chinese
            // locale.
            return info.isDir() ? QString()
                                : chinese().formattedDataSize(info.size(), 1,
                                                              QLocale::DataSizeTraditionalFormat);
        case typeColumn:
            if (info.isDir())
                return QStringLiteral("文件夹");
            if (isCalendarFile(info))
                return QStringLiteral("日历文件");
            // For example, "report.pdf" becomes "PDF 文件", and a file with no suffix becomes "文件".
            return info.suffix().isEmpty() ? QStringLiteral("文件")
                                           : info.suffix().toUpper() + QStringLiteral(" 文件");
        case dateColumn:
            // Shows year, month and day without zero padding, then 24-hour time.
            return chinese().toString(info.lastModified(), QStringLiteral("yyyy/M/d HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case nameColumn:
                return QStringLiteral("名称");
            case sizeColumn:
                return QStringLiteral("大小");
            case typeColumn:
                return QStringLiteral("类型");
            case dateColumn:
                return QStringLiteral("修改日期");
            default:
                break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};
} // namespace

ChineseFileDialog::ChineseFileDialog(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter)
    : QFileDialog(parent, title, folder, filter) {
    // The proxy model and the tree-view lookup below apply only to the widget dialog, so the
    // native one is turned off first.
    setOption(QFileDialog::DontUseNativeDialog);
    setLocale(chinese());
    setProxyModel(new ChineseColumns(this));
    setViewMode(QFileDialog::Detail);
    resize(880, 540);
    // If no view has that name, the columns keep their default widths.
    if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        // The name column takes whatever width is left; the other three get fixed pixel widths.
        header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
        header->resizeSection(sizeColumn, 90);
        header->resizeSection(typeColumn, 100);
        header->resizeSection(dateColumn, 140);
    }
}

// This filter must list the same suffixes that isCalendarFile recognises.
QString ChineseFileDialog::calendarFilter() {
    return QStringLiteral("日历文件 (*.ics *.ical *.ifb *.icalendar)");
}

} // namespace kelmo::ui
