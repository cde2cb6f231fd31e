#pragma once

#include "model/DayItem.h"
#include "state/ItemMerge.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class DisclosureSection;
class GlyphButton;
class LunarDateField;
class NoteField;
class ProminentButton;
class SegmentedControl;
class StateObserver;
class ToggleSwitch;

// The form in which one item is created or changed, shown as the main window's sheet. It works
// on its own copy and reaches the state only on save.
class ItemEditor : public QWidget {
    Q_OBJECT
public:
    ItemEditor(AppState& state, DayItem original, QWidget* parent = nullptr);

    // The working copy, as the form holds it now.
    const DayItem& draft() const { return m_draft; }
    // "记下一件事" or "编辑记录", which also names the sheet.
    QString heading() const;
    // The date field's calendar pop-up window.
    QWidget* datePopup() const;
    // What the form shows now: the draft with the day and the calendar of the date fields.
    DayItem shownItem() const;
    // The stored item the editor was opened on has been removed elsewhere meanwhile.
    bool removedElsewhere() const { return m_removedElsewhere; }
    // The message of the last failed validation, if any.
    const std::optional<QString>& validation() const { return m_validation; }

    // Settles the day and the reminder, validates the draft and hands it to the state. Asks for
    // the sheet to close only when the state stored it.
    void save();

Q_SIGNALS:
    // The editor asks its sheet to close (cancel, the close button, Escape, or a stored save).
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildDateRow();
    void buildLunarDate(QWidget* line, QHBoxLayout* row, QVBoxLayout* column);
    QWidget* buildFooter();
    void buildDetails();
    void connectFields();

    // The date counts when the switch is on or the kind always has one.
    bool dateApplies() const;
    // Whether the state already holds an item with the draft's id.
    bool isStored() const;

    void refresh();
    // Takes a change made elsewhere to the stored item into every field the user has not
    // changed, or notes that the item is gone.
    void followStoredItem();
    // Shows the draft's value of `field` in its control, without counting as the user's change.
    void showField(ItemField field);
    void showTitle();
    void showNote();
    // The 农历 switch and, while it is on, the lunar fields in place of the Gregorian one.
    void refreshLunarDate();
    void applyColours();

    AppState& m_state;
    DayItem m_draft;
    bool m_hasDate = false;
    // Whether a birthday or an anniversary recurs by the lunar calendar.
    bool m_lunar = false;
    std::optional<QString> m_validation;
    // The stored item as the editor last took it from the file; nothing for a new item.
    std::optional<DayItem> m_base;
    quint64 m_seenRevision = 0;
    bool m_removedElsewhere = false;
    // Whether the field shows its whole text; one that cannot is not editable and keeps the
    // text the file holds.
    bool m_titleWhole = true;
    bool m_noteWhole = true;
    bool m_focusedOnce = false;

    QLabel* m_heading = nullptr;
    GlyphButton* m_closeButton = nullptr;
    SegmentedControl* m_kindPicker = nullptr;
    QLabel* m_removedNotice = nullptr;
    QLineEdit* m_titleField = nullptr;
    QLabel* m_titleNotice = nullptr;
    ToggleSwitch* m_dateSwitch = nullptr;
    QWidget* m_dateRow = nullptr;
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_dateField = nullptr;
    LunarDateField* m_lunarField = nullptr;
    ToggleSwitch* m_lunarSwitch = nullptr;
    QLabel* m_gregorianLine = nullptr;
    QCheckBox* m_importantBox = nullptr;
    DisclosureSection* m_more = nullptr;
    NoteField* m_noteField = nullptr;
    QLabel* m_noteNotice = nullptr;
    QWidget* m_remindRow = nullptr;
    QCheckBox* m_remindBox = nullptr;
    QComboBox* m_remindAhead = nullptr;
    QPushButton* m_permissionButton = nullptr;
    QLabel* m_validationLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    ProminentButton* m_saveButton = nullptr;
    StateObserver* m_observer = nullptr;
};

} // namespace kelmo::ui
