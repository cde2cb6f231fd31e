/*
 * Builds and runs the form that creates or edits one item. The constructor lays out the fields in
 * one fixed-width column, keeps the edited copy in m_draft and, for a stored item, the version it
 * started from in m_base. connectFields routes every user change into m_draft or the date and
 * lunar flags and then into refresh(), which also runs on each change of the app state. refresh
 * first calls followStoredItem, which brings edits made elsewhere into the fields the user has not
 * touched, then sets labels and visibility from the kind and switches. save turns the shown values
 * into an item, validates it and hands it to the state, with the base when there is one.
 */
#include "ui/editor/ItemEditor.h"

#include "model/DayLogic.h"
#include "model/lunar/ChineseCalendar.h"
#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/editor/CalendarPopupLook.h"
#include "ui/editor/CompositionGuard.h"
#include "ui/editor/DisclosureSection.h"
#include "ui/editor/EditorTexts.h"
#include "ui/editor/FormCheckBox.h"
#include "ui/editor/GlyphButton.h"
#include "ui/editor/LunarDateField.h"
#include "ui/editor/NoteField.h"
#include "ui/editor/ProminentButton.h"
#include "ui/editor/Rule.h"
#include "ui/editor/SegmentedControl.h"
#include "ui/editor/ToggleSwitch.h"
#include "ui/style/ComboBoxName.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace kelmo::ui {

namespace {
constexpr int sheetWidth = 430;
constexpr int padding = 30;
constexpr int spacing = 22;
// 430 - 2 × 30 = 370 px: the width of every full-width row inside the padding.
constexpr int contentWidth = sheetWidth - 2 * padding;
constexpr int footerButtonHeight = 30;

// Keeps a pasted or dropped title from stacking thousands of marks on one letter.
class TamingValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Only when taming changes the length is the input replaced, and the cursor is then clamped to
    // the new end; the answer is always Acceptable, so nothing typed is refused.
    State validate(QString& input, int& position) const override {
        QString tamed = DisplayText::tamed(input);
        if (tamed.size() != input.size()) {
            input = std::move(tamed);
            position = std::min<int>(position, int(input.size()));
        }
        return Acceptable;
    }
};

const QLocale& chineseLocale() {
    // Built once and shared by the date field, its calendar and the Gregorian line.
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Active and Inactive both, so the colour holds when the window loses focus; the Disabled
    // group keeps the style's own colour.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

// A line of 12 pt text under the element it speaks of, shown only when it applies.
QLabel* noticeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(Type::system(12));
    label->setWordWrap(true);
    label->setFixedWidth(contentWidth);
    label->hide();
    return label;
}

// The date an item starts with in the form: its own day, or today when it has none (or one the
// calendar cannot place), so that turning the switch on offers a sensible date.
QDate initialDate(const DayItem& item, const AppState& state) {
    const Calendar calendar = state.calendar();
    // A day the calendar cannot turn into a date falls through to today.
    if (item.day)
        if (const auto start = item.day->date(calendar))
            return calendar.dateOf(*start);
    return calendar.dateOf(state.now());
}
} // namespace

ItemEditor::ItemEditor(AppState& state, DayItem original, QWidget* parent)
    : QWidget(parent), m_state(state), m_draft(std::move(original)),
      m_hasDate(m_draft.day.has_value()), m_lunar(m_draft.calendar == CalendarSystem::chinese) {
    setAttribute(Qt::WA_StyledBackground, false);
    setFixedWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // The form is as tall as its content; the sheet follows it (see event()).
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(buildHeader());

    // A stored item is merged with what the file holds when saved: the editor keeps the item
    // as it took it, to tell the user's changes from those made elsewhere.
    const std::optional<DayItem>& editing = state.editing();
    // When the state is editing an item with this id and holds a base, that base is used;
    // otherwise a stored item is its own base, and an unsaved one has none, which sends save() to
    // save() rather than saveEdited().
    if (editing && editing->id == m_draft.id && state.editingBase())
        m_base = state.editingBase();
    else if (isStored())
        m_base = m_draft;
    // followStoredItem compares against this revision to notice changes to the document made after
    // this point.
    m_seenRevision = state.documentRevision();
    m_removedNotice = noticeLabel(QStringLiteral("removedNotice"),
                                  QStringLiteral("这一项已在别处删除。保存会把它重新加入。"), this);
    column->addWidget(m_removedNotice);

    QStringList kinds;
    for (ItemKind kind : allItemKinds)
        kinds << title(kind);
    m_kindPicker = new SegmentedControl(kinds, this);
    m_kindPicker->setObjectName(QStringLiteral("kindPicker"));
    m_kindPicker->setAccessibleName(QStringLiteral("类型"));
    // The segments follow allItemKinds, so the kind's position there is its segment.
    m_kindPicker->setCurrentIndex(int(
        std::find(allItemKinds.begin(), allItemKinds.end(), m_draft.kind) - allItemKinds.begin()));
    column->addWidget(m_kindPicker, 0, Qt::AlignLeft);

    // What is typed or pasted is tamed as it comes in (see DisplayText); a stored title that
    // cannot be shown whole is shown tamed and cannot be edited (see showTitle()).
    m_titleField = new QLineEdit(this);
    // The validator is parented to the field and deleted with it.
    m_titleField->setValidator(new TamingValidator(m_titleField));
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setAccessibleName(QStringLiteral("事项名称"));
    m_titleField->setFont(Type::system(20));
    m_titleField->setFrame(false);
    m_titleField->setTextMargins(0, 8, 0, 8);
    {
        // Borderless means no field background either: the title sits on the page.
        QPalette palette = m_titleField->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        m_titleField->setPalette(palette);
    }
    CompositionGuard::install(m_titleField);
    column->addWidget(m_titleField);
    m_titleNotice =
        noticeLabel(QStringLiteral("titleNotice"),
                    QStringLiteral("标题太长或含有无法完整显示的文字，这里只显示一部分，"
                                   "不能修改；保存时保持原样。"),
                    this);
    column->addWidget(m_titleNotice);
    // Called after the notice exists, since showTitle shows or hides it.
    showTitle();

    column->addWidget(new Rule(this));

    m_dateSwitch = new ToggleSwitch(QStringLiteral("设置日期"), this);
    m_dateSwitch->setObjectName(QStringLiteral("dateSwitch"));
    m_dateSwitch->setChecked(m_hasDate);
    column->addWidget(m_dateSwitch, 0, Qt::AlignLeft);

    column->addWidget(buildDateRow());

    auto* important = new FormCheckBox(QStringLiteral("重要"), this);
    important->setSymbol(QStringLiteral("star"));
    m_importantBox = important;
    m_importantBox->setObjectName(QStringLiteral("importantBox"));
    m_importantBox->setFont(Type::system(13));
    m_importantBox->setChecked(m_draft.important);
    column->addWidget(m_importantBox, 0, Qt::AlignLeft);

    // Creates m_more and everything inside it; it must run before m_more is added below.
    buildDetails();
    column->addWidget(m_more);

    m_validationLabel = new QLabel(this);
    m_validationLabel->setObjectName(QStringLiteral("validationLabel"));
    m_validationLabel->setFont(Type::system(12));
    m_validationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_validationLabel->hide();
    column->addWidget(m_validationLabel);

    column->addWidget(buildFooter());

    connectFields();
    // Every change of the app state re-runs refresh(), which is how outside edits to the stored
    // item reach the form.
    m_observer = new StateObserver(
        state, [this] { refresh(); }, this);
    applyColours();
    // The first refresh sets the heading, placeholder, date label and visibility that the build
    // steps leave unset.
    refresh();
}

QWidget* ItemEditor::buildHeader() {
    auto* header = new QWidget(this);
    // Pins the form's width: the layout sizes the form to its content.
    header->setFixedWidth(contentWidth);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel(header);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setFont(Type::display(26));
    row->addWidget(m_heading, 0, Qt::AlignVCenter);
    // The stretch pushes the close button to the right end of the header.
    row->addStretch(1);
    m_closeButton = new GlyphButton(QStringLiteral("xmark"), 16, header);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAccessibleName(QStringLiteral("取消编辑"));
    m_closeButton->setToolTip(QStringLiteral("取消编辑"));
    row->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    connect(m_closeButton, &QAbstractButton::clicked, this, &ItemEditor::closeRequested);
    return header;
}

QWidget* ItemEditor::buildDateRow() {
    m_dateRow = new QWidget(this);
    auto* column = new QVBoxLayout(m_dateRow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QWidget(m_dateRow);
    line->setFixedWidth(contentWidth);
    column->addWidget(line);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_dateLabel = new QLabel(m_dateRow);
    m_dateLabel->setFont(Type::system(13));
    m_dateField = new QDateEdit(m_dateRow);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    // The field formats for zh_CN whatever the desktop's locale is; a QDateEdit takes its
    // format from the default locale at construction, so set both explicitly.
    m_dateField->setLocale(chineseLocale());
    m_dateField->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // Every day the data file can hold, so a stored date is shown as it is, never clamped.
    m_dateField->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    m_dateField->setCalendarPopup(true);
    m_dateField->calendarWidget()->setLocale(chineseLocale());
    m_dateField->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    CalendarPopupLook::apply(m_dateField->calendarWidget());
    m_dateField->setFont(Type::system(13));
    m_dateField->setMinimumWidth(150);
    m_dateField->setDate(initialDate(m_draft, m_state));
    m_dateLabel->setBuddy(m_dateField);
    CompositionGuard::install(m_dateField);
    row->addWidget(m_dateLabel);
    row->addWidget(m_dateField);
    // The lunar field and its switch share the Gregorian field's line; the Gregorian translation
    // goes on its own line below, in the column.
    buildLunarDate(line, row, column);
    return m_dateRow;
}

void ItemEditor::buildLunarDate(QWidget* line, QHBoxLayout* row, QVBoxLayout* column) {
    // The same day entered by the Chinese calendar, in place of the Gregorian field while the
    // switch is on; the Gregorian field still holds the day that is saved.
    m_lunarField = new LunarDateField(line);
    m_lunarField->setObjectName(QStringLiteral("lunarDateField"));
    row->addWidget(m_lunarField);
    // The stretch keeps the lunar switch at the right end of the line.
    row->addStretch(1);
    m_lunarSwitch = new ToggleSwitch(QStringLiteral("农历"), line);
    m_lunarSwitch->setObjectName(QStringLiteral("lunarSwitch"));
    m_lunarSwitch->setChecked(m_lunar);
    row->addWidget(m_lunarSwitch);

    m_gregorianLine = new QLabel(m_dateRow);
    m_gregorianLine->setObjectName(QStringLiteral("gregorianLine"));
    m_gregorianLine->setFont(Type::system(12));
    column->addWidget(m_gregorianLine);
}

void ItemEditor::buildDetails() {
    m_more = new DisclosureSection(QStringLiteral("更多"), this);
    m_more->setObjectName(QStringLiteral("moreSection"));

    m_noteField = new NoteField(3, 6, m_more->content());
    m_noteField->setObjectName(QStringLiteral("noteField"));
    QPlainTextEdit* note = m_noteField->editor();
    note->setObjectName(QStringLiteral("noteEdit"));
    note->setAccessibleName(QStringLiteral("备注"));
    note->setPlaceholderText(QStringLiteral("备注（可选）"));
    note->setFont(Type::system(12));
    CompositionGuard::install(note);
    m_more->contentLayout()->addWidget(m_noteField);
    m_noteNotice = noticeLabel(QStringLiteral("noteNotice"),
                               QStringLiteral("备注含有无法完整显示的文字，这里只显示一部分，"
                                              "不能修改；保存时保持原样。"),
                               m_more->content());
    m_noteNotice->setFixedWidth(contentWidth);
    m_more->contentLayout()->addWidget(m_noteNotice);
    showNote();

    // The reminder on the day, and beside it how early a birthday or an anniversary is
    // reminded as well.
    m_remindRow = new QWidget(m_more->content());
    auto* remindLine = new QHBoxLayout(m_remindRow);
    remindLine->setContentsMargins(0, 0, 0, 0);
    remindLine->setSpacing(12);
    m_remindBox = new FormCheckBox(QStringLiteral("当天 09:00 提醒"), m_remindRow);
    m_remindBox->setObjectName(QStringLiteral("remindBox"));
    m_remindBox->setFont(Type::system(12));
    m_remindBox->setChecked(m_draft.remind);
    remindLine->addWidget(m_remindBox, 0, Qt::AlignVCenter);
    m_remindAhead = new QComboBox(m_remindRow);
    m_remindAhead->setObjectName(QStringLiteral("remindAhead"));
    nameComboBox(m_remindAhead, QStringLiteral("提前提醒"));
    m_remindAhead->setToolTip(QStringLiteral("除当天 09:00 外，是否再提前几天提醒"));
    m_remindAhead->setFont(Type::system(12));
    m_remindAhead->setFixedHeight(24);
    for (const auto& option : EditorTexts::remindAheadOptions())
        m_remindAhead->addItem(option.title, option.days);
    // findData gives -1 for a stored value not among the options; clamping to 0 then selects the
    // first, "仅当天". Example: a stored 5 shows as "仅当天" until the user picks another.
    m_remindAhead->setCurrentIndex(std::max(0, m_remindAhead->findData(m_draft.remindAhead)));
    remindLine->addWidget(m_remindAhead, 0, Qt::AlignVCenter);
    remindLine->addStretch(1);
    m_more->contentLayout()->addWidget(m_remindRow);

    m_permissionButton = new QPushButton(QStringLiteral("开启系统通知"), m_more->content());
    m_permissionButton->setObjectName(QStringLiteral("permissionButton"));
    m_permissionButton->setFont(Type::system(12));
    m_permissionButton->setAutoDefault(false);
    m_permissionButton->setFixedHeight(26);
    // Sized from its own label so the text is not clipped at the 12 pt font.
    m_permissionButton->setMinimumWidth(
        m_permissionButton->fontMetrics().horizontalAdvance(m_permissionButton->text()) + 28);
    m_more->contentLayout()->addWidget(m_permissionButton, 0, Qt::AlignLeft);

    // The section opens by itself only when it already holds something: a note or a set reminder.
    m_more->setExpanded(!m_draft.note.isEmpty() || m_draft.remind);
}

QWidget* ItemEditor::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), footer);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFont(Type::system(13));
    m_cancelButton->setFixedHeight(footerButtonHeight);
    m_cancelButton->setMinimumWidth(72);
    // Return always means "保存", whichever button has focus; Space presses the focused one.
    m_cancelButton->setAutoDefault(false);
    m_saveButton = new ProminentButton(QStringLiteral("保存"), footer);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    row->addWidget(m_cancelButton);
    row->addWidget(m_saveButton);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &ItemEditor::closeRequested);
    connect(m_saveButton, &QAbstractButton::clicked, this, &ItemEditor::save);
    return footer;
}

void ItemEditor::connectFields() {
    connect(m_kindPicker, &SegmentedControl::activated, this, [this](int index) {
        // The index is clamped into allItemKinds, so an out-of-range index still picks the first
        // or last kind.
        m_draft.kind = allItemKinds[std::clamp<qsizetype>(index, 0, allItemKinds.size() - 1)];
        refresh();
    });
    // textChanged rather than textEdited: assistive technologies set the text as a whole.
    connect(m_titleField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // While the title is shown only in part, the field is read-only and the draft keeps the
        // full stored title.
        if (m_titleWhole)
            m_draft.title = text;
    });
    connect(m_dateSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        m_hasDate = on;
        refresh();
    });
    connect(m_lunarSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        m_lunar = on;
        refresh();
    });
    connect(m_lunarField, &LunarDateField::dateEdited, this, [this](QDate date) {
        // The Gregorian field holds the day that is saved, so a lunar edit is copied into it.
        m_dateField->setDate(date);
        refresh();
    });
    connect(m_dateField, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(m_importantBox, &QAbstractButton::toggled, this,
            [this](bool on) { m_draft.important = on; });
    connect(m_noteField->editor(), &QPlainTextEdit::textChanged, this, [this] {
        // As with the title: a note shown only tamed never overwrites the stored one.
        if (m_noteWhole)
            m_draft.note = m_noteField->editor()->toPlainText();
    });
    connect(m_remindBox, &QAbstractButton::toggled, this, [this](bool on) {
        m_draft.remind = on;
        refresh();
    });
    // `activated`: only the user's choice changes the draft.
    connect(m_remindAhead, &QComboBox::activated, this,
            [this](int index) { m_draft.remindAhead = m_remindAhead->itemData(index).toInt(); });
    connect(m_permissionButton, &QAbstractButton::clicked, this,
            [this] { m_state.requestNotifications(); });
}

QString ItemEditor::heading() const {
    return m_heading->text();
}

QWidget* ItemEditor::datePopup() const {
    // The calendar popup is its own top-level window, which this returns rather than the calendar
    // widget.
    return m_dateField->calendarWidget()->window();
}

bool ItemEditor::dateApplies() const {
    // Birthdays and anniversaries always carry a date; a task carries one only while the switch is
    // on.
    return m_hasDate || !EditorTexts::offersDateSwitch(m_draft.kind);
}

bool ItemEditor::isStored() const {
    return m_state.storedItem(m_draft.id) != nullptr;
}

DayItem ItemEditor::shownItem() const {
    // Builds the item from the fields without touching m_draft: the date comes from the Gregorian
    // field, which the lunar field writes into, and a task is always Gregorian whatever the lunar
    // switch says.
    DayItem item = m_draft;
    if (dateApplies()) {
        const QDate date = m_dateField->date();
        item.day = Day(date.year(), date.month(), date.day());
    } else {
        item.day.reset();
    }
    item.calendar = m_lunar && item.kind != ItemKind::task ? CalendarSystem::chinese
                                                           : CalendarSystem::gregorian;
    return item;
}

void ItemEditor::save() {
    // Outside changes are merged first, so validation and the save both see the merged item.
    followStoredItem();
    m_draft = shownItem();
    if (!m_draft.day)
        m_draft.remind = false;

    const auto valid = DayLogic::validate(m_draft, m_state.calendar());
    if (!valid) {
        // The message is kept in m_validation for refresh() to show under the form.
        m_validation = DayLogic::errorDescription(valid.error());
        refresh();
        return;
    }
    refresh();
    // A stored item goes through saveEdited with its base; a new one through save. The form closes
    // only when the state reports success.
    const bool saved = m_base ? m_state.saveEdited(m_draft, *m_base) : m_state.save(m_draft);
    if (saved)
        Q_EMIT closeRequested();
}

void ItemEditor::followStoredItem() {
    // Nothing to follow for an item with no base, or when the document has not changed since it
    // was last looked at.
    if (!m_base || m_state.documentRevision() == m_seenRevision)
        return;
    m_seenRevision = m_state.documentRevision();
    const DayItem* stored = m_state.storedItem(m_draft.id);
    // An item removed elsewhere only raises the notice; the draft stays, so saving adds it back.
    m_removedElsewhere = stored == nullptr;
    // A stored item still equal to the base means nothing changed elsewhere, and the draft stands
    // as it is.
    if (!stored || *stored == *m_base)
        return;
    const DayItem shown = shownItem();
    // touched holds the fields the user changed since the base; followed holds those where the
    // stored item now differs from the form and the user did not touch. Example: base title A,
    // user typed B, note changed elsewhere: touched is title, followed is note, so the stored note
    // is taken in and B is kept.
    const ItemFields touched = ItemMerge::differing(*m_base, shown);
    const ItemFields followed = ItemMerge::differing(shown, *stored) & ~touched;
    m_draft = ItemMerge::withFields(*stored, shown, touched);
    m_base = ItemMerge::withFields(*stored, *m_base, touched);
    // Only followed fields are redrawn, so a field the user is editing is not reset under them.
    for (ItemField field : allItemFields)
        if (followed.testFlag(field))
            showField(field);
}

void ItemEditor::showField(ItemField field) {
    switch (field) {
    case ItemField::kind: {
        // Signals are blocked in each case that sets a widget, so showing a value is not taken
        // back as a user change.
        const QSignalBlocker block(m_kindPicker);
        m_kindPicker->setCurrentIndex(
            int(std::find(allItemKinds.begin(), allItemKinds.end(), m_draft.kind) -
                allItemKinds.begin()));
        break;
    }
    case ItemField::title:
        showTitle();
        break;
    case ItemField::date: {
        // The flags follow the stored item; refresh() then sets the switches from them.
        m_hasDate = m_draft.day.has_value();
        m_lunar = m_draft.calendar == CalendarSystem::chinese;
        const QSignalBlocker block(m_dateField);
        m_dateField->setDate(initialDate(m_draft, m_state));
        break;
    }
    case ItemField::important: {
        const QSignalBlocker block(m_importantBox);
        m_importantBox->setChecked(m_draft.important);
        break;
    }
    case ItemField::note:
        showNote();
        // A note arriving from elsewhere opens the section so it is seen; a note that becomes
        // empty leaves the section as it is.
        if (!m_draft.note.isEmpty())
            m_more->setExpanded(true);
        break;
    case ItemField::reminder: {
        // refresh() shows the flag.
        const QSignalBlocker block(m_remindAhead);
        m_remindAhead->setCurrentIndex(std::max(0, m_remindAhead->findData(m_draft.remindAhead)));
        if (m_draft.remind)
            m_more->setExpanded(true);
        break;
    }
    }
}

void ItemEditor::showTitle() {
    const DisplayText::Shown shown = DisplayText::shortened(m_draft.title);
    // Editable only when the shortened text is the whole title unchanged; otherwise the field is
    // read-only and the draft keeps the original title through save.
    m_titleWhole = !shown.cut && shown.text == m_draft.title;
    const QSignalBlocker block(m_titleField);
    // Setting only on a difference keeps the cursor and undo history when the text is already
    // right.
    if (m_titleField->text() != shown.text)
        m_titleField->setText(shown.text);
    m_titleField->setReadOnly(!m_titleWhole);
    m_titleNotice->setVisible(!m_titleWhole);
}

void ItemEditor::showNote() {
    QPlainTextEdit* note = m_noteField->editor();
    const QString shown = DisplayText::tamed(m_draft.note);
    // Unlike the title, the note is only tamed, not shortened, so it is whole when taming changes
    // nothing.
    m_noteWhole = shown == m_draft.note;
    const QSignalBlocker block(note);
    if (note->toPlainText() != shown)
        note->setPlainText(shown);
    note->setReadOnly(!m_noteWhole);
    m_noteNotice->setVisible(!m_noteWhole);
}

void ItemEditor::refresh() {
    // Runs first, so anything shown below comes from a draft that already holds outside edits.
    followStoredItem();
    m_removedNotice->setVisible(m_removedElsewhere);
    // An item removed elsewhere is still the one the user set out to edit.
    m_heading->setText(m_base || isStored() ? QStringLiteral("编辑记录")
                                            : QStringLiteral("记下一件事"));

    const ItemKind kind = m_draft.kind;
    m_titleField->setPlaceholderText(EditorTexts::titlePlaceholder(kind));
    m_dateSwitch->setVisible(EditorTexts::offersDateSwitch(kind));
    // Brings the switch in line when followStoredItem changed m_hasDate; its toggled handler then
    // runs refresh once more with the same flag.
    if (m_dateSwitch->isChecked() != m_hasDate)
        m_dateSwitch->setChecked(m_hasDate);

    const bool withDate = dateApplies();
    m_dateRow->setVisible(withDate);
    m_dateLabel->setText(EditorTexts::dateLabel(kind));
    m_dateField->setAccessibleName(EditorTexts::dateLabel(kind));
    refreshLunarDate();

    // Blocked so showing the flag does not run the handler, which would write the draft and
    // refresh again.
    if (m_remindBox->isChecked() != m_draft.remind) {
        const QSignalBlocker block(m_remindBox);
        m_remindBox->setChecked(m_draft.remind);
    }
    m_remindRow->setVisible(withDate);
    // The ahead choice shows only with a date, the reminder on and a kind that offers reminding
    // ahead.
    m_remindAhead->setVisible(withDate && m_draft.remind && EditorTexts::offersRemindAhead(kind));
    // The notification button shows only while a dated reminder is set and the state reports
    // notifications off.
    m_permissionButton->setVisible(withDate && m_draft.remind && !m_state.notificationsEnabled());

    m_validationLabel->setText(m_validation.value_or(QString()));
    m_validationLabel->setVisible(m_validation.has_value());

    // Saving is disabled while the state cannot write; keyPressEvent checks the same button before
    // saving on Return.
    m_saveButton->setEnabled(m_state.canWrite());
}

void ItemEditor::refreshLunarDate() {
    const QDate date = m_dateField->date();
    // fromGregorian gives nothing for a day outside the lunar table, whose range the tooltip below
    // states.
    const bool inTable =
        ChineseCalendar::fromGregorian(Day(date.year(), date.month(), date.day())).has_value();
    // Only yearly days recur by the lunar calendar, and only days of its table can.
    const bool yearly = m_draft.kind != ItemKind::task;
    m_lunarSwitch->setVisible(yearly);
    // Stays enabled while lunar is on, even outside the table, so the user can still turn it off.
    m_lunarSwitch->setEnabled(inTable || m_lunar);
    m_lunarSwitch->setToolTip(inTable ? QString()
                                      : QStringLiteral("农历只能用于 1900 年至 2100 年的日期"));
    if (m_lunarSwitch->isChecked() != m_lunar) {
        const QSignalBlocker block(m_lunarSwitch);
        m_lunarSwitch->setChecked(m_lunar);
    }
    // Lunar entry needs all three; a lunar item whose day left the table falls back to the
    // Gregorian field while m_lunar stays set.
    const bool lunarEntry = yearly && m_lunar && inTable;
    // Setting the lunar field only on a difference keeps it from being reset while its own edit is
    // copied back through the Gregorian field.
    if (lunarEntry && m_lunarField->date() != date)
        m_lunarField->setDate(date);
    m_lunarField->setVisible(lunarEntry);
    m_dateField->setVisible(!lunarEntry);
    m_gregorianLine->setVisible(lunarEntry);
    // Under the fields it translates, not under the label.
    m_gregorianLine->setIndent(m_dateLabel->sizeHint().width() + 10);
    if (lunarEntry)
        m_gregorianLine->setText(QStringLiteral("公历 ") +
                                 chineseLocale().toString(date, QStringLiteral("yyyy年M月d日")));
}

void ItemEditor::applyColours() {
    setInk(m_gregorianLine, Ink::secondary());
    setInk(m_more->content(), Ink::secondary());
    setInk(m_validationLabel, Ink::red());
    setInk(m_removedNotice, Ink::red());
    setInk(m_titleNotice, Ink::secondary());
}

void ItemEditor::changeEvent(QEvent* event) {
    // These colours are set as explicit palettes, so they must be set again when the palette or
    // style changes, such as a switch between light and dark.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
    QWidget::changeEvent(event);
}

bool ItemEditor::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The form is as tall as its content: when a section opens or closes, let the sheet
    // around it follow, both taller and shorter.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        if (auto* sheet = qobject_cast<QDialog*>(window()))
            QTimer::singleShot(0, sheet, [sheet] { sheet->adjustSize(); });
    }
    return handled;
}

void ItemEditor::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is ignored so keypad Enter counts as plain Return.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return saves from a single-line field; in the note it starts a new line, so Ctrl+Return
    // saves from anywhere in the form. The fields and buttons leave both keys to the form.
    if (isReturn && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
        // Return is consumed even while saving is disabled, so it never reaches a button or the
        // sheet.
        if (m_saveButton->isEnabled())
            save();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        Q_EMIT closeRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemEditor::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Ink::page());
}

void ItemEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_focusedOnce)
        return;
    // Only the first show moves focus to the title; later shows keep where the user left it.
    m_focusedOnce = true;
    // After the sheet has settled its own initial focus.
    QTimer::singleShot(0, m_titleField,
                       [field = m_titleField] { field->setFocus(Qt::OtherFocusReason); });
}

} // namespace kelmo::ui
