/*
 * Builds a fixed-size modal preview of one holiday year. It shows a header with the elided file
 * name, a summary of days off and worked days, a table of the lines from lines(), a note from
 * replacing() on which arrangement the year replaces, and cancel and 使用 buttons. The dialog keeps
 * the year it was given, and callers read it back through year(). It stores nothing itself.
 */
#include "ui/interchange/HolidayPreviewDialog.h"

#include "ui/editor/ProminentButton.h"
#include "ui/editor/Rule.h"
#include "ui/style/DialogLook.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int padding = 30;
// The content width is 430 − 60 = 370.
constexpr int contentWidth = 430 - 2 * padding;
constexpr int footerButtonHeight = 30;

// Both active and inactive groups are set so the colour stays the same when the window loses
// focus.
void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLabel* label(const QString& text, int pixels, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps names taken from the file from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Type::system(pixels));
    return label;
}

QString monthDay(const Day& day) {
    return QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
}

// Returns true only when both dates convert and the later one is the next calendar day. For
// example, 2月28日 then 3月1日 counts in a non-leap year.
bool follows(const Day& earlier, const Day& later) {
    const auto a = earlier.gregorianDate();
    const auto b = later.gregorianDate();
    return a && b && a->addDays(1) == *b;
}

QString replacing(int year, const HolidayArrangement& current) {
    // There are three cases: the year is unknown; the current days equal the built-in ones, which
    // counts as built-in even if they were imported; or anything else, which counts as imported.
    if (!current.knowsYear(year))
        return QStringLiteral("栖页还没有 %1 年的安排，导入后日历上会标出休和班。").arg(year);
    if (current.daysOfYear(year) == HolidayArrangement::builtIn().daysOfYear(year))
        return QStringLiteral("将替换栖页内置的 %1 年安排。").arg(year);
    return QStringLiteral("将替换此前导入的 %1 年安排。").arg(year);
}

} // namespace

QString HolidayPreviewDialog::spanText(const Day& first, const Day& last) {
    if (first == last)
        return monthDay(first);
    return monthDay(first) + QStringLiteral("–") + monthDay(last);
}

// Walks the days in their given order. Each run of consecutive same-name days off becomes one
// span, every other day goes into the worked list, and the worked list is added last. A run whose
// name matches the previous line is appended with "、". For example, 春节 on 2/5 and 2/6, worked on
// 2/8, then 春节 on 2/10 gives "2月5日–2月6日、2月10日" and "调休上班" "2月8日". A name that returns after a
// different holiday starts a new line.
QList<std::pair<QString, QString>> HolidayPreviewDialog::lines(const QList<HolidayDay>& days) {
    QList<std::pair<QString, QString>> lines;
    QStringList worked;
    for (qsizetype i = 0; i < days.size();) {
        const HolidayDay& first = days[i];
        if (first.status != HolidayStatus::dayOff) {
            worked << monthDay(first.day);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // A run stops at a day that is not off, has another name, or is not the next calendar day.
        while (end < days.size() && days[end].status == HolidayStatus::dayOff &&
               days[end].name == first.name && follows(days[end - 1].day, days[end].day))
            ++end;
        const QString span = spanText(first.day, days[end - 1].day);
        // A line is merged only with the last line, so a worked day between two runs does not
        // split them.
        if (!lines.isEmpty() && lines.last().first == first.name)
            lines.last().second += QStringLiteral("、") + span;
        else
            lines.append({first.name, span});
        i = end;
    }
    if (!worked.isEmpty())
        lines.append({QStringLiteral("调休上班"), worked.join(QStringLiteral("、"))});
    return lines;
}

HolidayPreviewDialog::HolidayPreviewDialog(HolidayYear year, const HolidayArrangement& current,
                                           const QString& fileName, QWidget* parent)
    : QDialog(parent), m_year(std::move(year)) {
    setObjectName(QStringLiteral("holiday-preview"));
    setWindowTitle(QStringLiteral("导入节假日安排"));
    setWindowModality(Qt::WindowModal);
    DialogLook::useDialogFrame(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(18);
    // The dialog takes its layout's size and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QWidget(this);
    header->setFixedWidth(contentWidth);
    auto* headerRows = new QVBoxLayout(header);
    headerRows->setContentsMargins(0, 0, 0, 0);
    headerRows->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("导入节假日安排"), header);
    heading->setFont(Type::display(26));
    headerRows->addWidget(heading);
    QLabel* file = label(QString(), 12, header);
    file->setObjectName(QStringLiteral("fileName"));
    // The middle of the name is elided so its start and its extension stay visible. The full name
    // is in the tooltip.
    file->setText(QFontMetrics(file->font()).elidedText(fileName, Qt::ElideMiddle, contentWidth));
    file->setToolTip(fileName);
    setInk(file, Ink::secondary());
    headerRows->addWidget(file);
    column->addWidget(header);

    // Every status other than a day off counts as worked in the summary.
    qsizetype off = 0;
    for (const HolidayDay& day : m_year.days)
        off += day.status == HolidayStatus::dayOff ? 1 : 0;
    QLabel* summary = label(QStringLiteral("%1 年：休 %2 天，调休上班 %3 天")
                                .arg(m_year.year)
                                .arg(off)
                                .arg(m_year.days.size() - off),
                            15, this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setFont(Type::system(15, Type::Weight::semibold));
    column->addWidget(summary);

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("holidays"));
    table->setFixedWidth(contentWidth);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const auto& [name, daysText] : lines(m_year.days)) {
        // From the second line on, a divider takes its own grid row spanning both columns, so row
        // grows by two for each later line.
        if (row > 0)
            grid->addWidget(new Rule(table), row++, 0, 1, 2);
        QLabel* nameLabel = label(name, 13, table);
        QLabel* daysLabel = label(daysText, 13, table);
        daysLabel->setWordWrap(true);
        daysLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Worked days are recognised by the same label text that lines() produces.
        if (name == QStringLiteral("调休上班"))
            setInk(daysLabel, Ink::secondary());
        // The name is pinned to the top so it lines up with the first line when the days wrap.
        grid->addWidget(nameLabel, row, 0, Qt::AlignTop);
        grid->addWidget(daysLabel, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(table);

    QLabel* note = label(replacing(m_year.year, current), 12, this);
    note->setObjectName(QStringLiteral("replaces"));
    note->setWordWrap(true);
    note->setFixedWidth(contentWidth);
    setInk(note, Ink::secondary());
    column->addWidget(note);

    auto* footer = new QWidget(this);
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), footer);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFont(Type::system(13));
    cancel->setFixedHeight(footerButtonHeight);
    cancel->setMinimumWidth(72);
    // Turning off auto-default leaves Return to the default 使用 button even while Cancel has focus.
    cancel->setAutoDefault(false);
    auto* use = new ProminentButton(QStringLiteral("使用"), footer);
    use->setObjectName(QStringLiteral("useButton"));
    use->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(use);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(use, &QAbstractButton::clicked, this, &QDialog::accept);
    column->addWidget(footer);
}

} // namespace kelmo::ui
