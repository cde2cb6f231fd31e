/*
 * Builds a fixed-size modal preview of an import plan. It shows a header, a count for each item
 * kind, an optional skip-duplicates box, a shortening warning, notes on changed and skipped items,
 * and cancel and 导入 buttons. The summary, counts, warning and the import button's enabled state
 * all depend on whether duplicates are skipped. refresh recomputes them from the plan, once at the
 * end of construction and again on each toggle of the box. buildCounts and buildFooter create
 * m_summary, m_counts and m_importButton, so they must run before refresh.
 */
#include "ui/interchange/ImportPreviewDialog.h"

#include "ui/editor/FormCheckBox.h"
#include "ui/editor/ProminentButton.h"
#include "ui/editor/Rule.h"
#include "ui/style/DialogLook.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int width = 430;
constexpr int padding = 30;
constexpr int contentWidth = width - 2 * padding;
constexpr int footerButtonHeight = 30;
// Shortened titles listed by name; the rest are counted.
constexpr qsizetype listedTitles = 3;

// Both active and inactive groups are set so the colour stays the same when the window loses
// focus.
void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Every paragraph wraps at the content width of 370 and shows its text as plain text.
QLabel* paragraph(const QString& text, QWidget* parent, int pixels = 12) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Type::system(pixels));
    label->setFixedWidth(contentWidth);
    return label;
}

QString countText(qsizetype count) {
    return QStringLiteral("%1 项").arg(count);
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(ImportPlan plan, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_plan(std::move(plan)) {
    setObjectName(QStringLiteral("import-preview"));
    setWindowTitle(QStringLiteral("导入日历文件"));
    setWindowModality(Qt::WindowModal);
    DialogLook::useDialogFrame(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(18);
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(buildHeader(fileName));
    column->addWidget(buildCounts());

    // The box exists only when the plan has duplicates. skipDuplicates treats a null box as
    // skipping.
    if (m_plan.duplicates() > 0) {
        auto* box =
            new FormCheckBox(QStringLiteral("跳过重复的 %1 项").arg(m_plan.duplicates()), this);
        box->setObjectName(QStringLiteral("skipDuplicates"));
        box->setFont(Type::system(13));
        // Duplicates start out skipped.
        box->setChecked(true);
        m_skipDuplicates = box;
        auto* group = new QWidget(this);
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        rows->addWidget(box, 0, Qt::AlignLeft);
        QLabel* why = paragraph(
            QStringLiteral("栖页里已有同一条记录，或已有标题和日期都相同的记录。"), group);
        // The explanation is indented by the box's hint height plus 4 pixels, which sets it off
        // under the box's label.
        why->setIndent(box->sizeHint().height() + 4);
        setInk(why, Ink::secondary());
        rows->addWidget(why);
        column->addWidget(group);
        connect(box, &QCheckBox::toggled, this, &ImportPreviewDialog::refresh);
    }

    // Left empty here; refresh fills it and hides it when it has no lines.
    m_shortened = paragraph(QString(), this);
    m_shortened->setObjectName(QStringLiteral("shortened"));
    setInk(m_shortened, Ink::orange());
    column->addWidget(m_shortened);

    // What was changed to fit, then what was left out, each group with its reason.
    const CalendarImport::Findings& findings = m_plan.findings();
    if (const QStringList changes = CalendarImport::changeLines(findings); !changes.isEmpty()) {
        QLabel* changed = paragraph(changes.join(u'\n'), this);
        changed->setObjectName(QStringLiteral("changes"));
        column->addWidget(changed);
    }
    if (m_plan.skipped() > 0) {
        // A heading with the skip count is followed by one bulleted line per reason.
        QStringList lines{QStringLiteral("另有 %1 项无法导入，已略过：").arg(m_plan.skipped())};
        for (const QString& line : CalendarImport::skipLines(findings))
            lines << QStringLiteral("· ") + line;
        QLabel* skipped = paragraph(lines.join(u'\n'), this);
        skipped->setObjectName(QStringLiteral("skipped"));
        setInk(skipped, Ink::secondary());
        column->addWidget(skipped);
    }

    column->addWidget(buildFooter());
    refresh();
}

QWidget* ImportPreviewDialog::buildHeader(const QString& fileName) {
    auto* header = new QWidget(this);
    header->setFixedWidth(contentWidth);
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("导入日历文件"), header);
    heading->setFont(Type::display(26));
    rows->addWidget(heading);
    auto* file = new QLabel(header);
    file->setObjectName(QStringLiteral("fileName"));
    file->setTextFormat(Qt::PlainText);
    file->setFont(Type::system(12));
    file->setText(QFontMetrics(file->font()).elidedText(fileName, Qt::ElideMiddle, contentWidth));
    file->setToolTip(fileName);
    setInk(file, Ink::secondary());
    rows->addWidget(file);
    return header;
}

QWidget* ImportPreviewDialog::buildCounts() {
    auto* counts = new QWidget(this);
    auto* column = new QVBoxLayout(counts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_summary = new QLabel(counts);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setFont(Type::system(15, Type::Weight::semibold));
    column->addWidget(m_summary);

    auto* table = new QWidget(counts);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // There is one row per kind. Each count label is kept in m_counts by kind and named "count-"
    // plus the kind's raw value.
    for (ItemKind kind : allItemKinds) {
        if (row > 0)
            grid->addWidget(new Rule(table), row++, 0, 1, 2);
        auto* name = new QLabel(title(kind), table);
        name->setFont(Type::system(13));
        auto* count = new QLabel(table);
        count->setObjectName(QStringLiteral("count-") + rawValue(kind));
        count->setFont(Type::system(13));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, row, 0);
        grid->addWidget(count, row, 1);
        m_counts.insert(kind, count);
        ++row;
    }
    // The name column takes the spare width, which pushes the counts to the right edge.
    grid->setColumnStretch(0, 1);
    column->addWidget(table);
    return counts;
}

QWidget* ImportPreviewDialog::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), footer);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFont(Type::system(13));
    cancel->setFixedHeight(footerButtonHeight);
    cancel->setMinimumWidth(72);
    // Turning off auto-default leaves Return to the default 导入 button even while Cancel has focus.
    cancel->setAutoDefault(false);
    m_importButton = new ProminentButton(QStringLiteral("导入"), footer);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(m_importButton);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_importButton, &QAbstractButton::clicked, this, &QDialog::accept);
    return footer;
}

bool ImportPreviewDialog::skipDuplicates() const {
    return !m_skipDuplicates || m_skipDuplicates->isChecked();
}

void ImportPreviewDialog::refresh() {
    // Unticking the box means counting duplicates in; all the figures below follow from this flag.
    const bool withDuplicates = !skipDuplicates();
    const qsizetype total = m_plan.total(withDuplicates);
    m_summary->setText(total > 0 ? QStringLiteral("将导入 %1 项").arg(total)
                                 : QStringLiteral("没有可导入的内容"));
    for (auto it = m_counts.begin(); it != m_counts.end(); ++it) {
        const qsizetype count = m_plan.count(it.key(), withDuplicates);
        it.value()->setText(countText(count));
        // Kinds with nothing to import are greyed.
        setInk(it.value(), count > 0 ? Ink::primary() : Ink::tertiary());
    }
    // The button is disabled when nothing would be imported.
    m_importButton->setEnabled(total > 0);

    QStringList lines;
    const QStringList titles = m_plan.shortenedTitles(withDuplicates);
    if (!titles.isEmpty()) {
        lines << QStringLiteral("%1 个标题超过 200 个字符，导入时会截短：").arg(titles.size());
        const QFontMetrics metrics(m_shortened->font());
        // At most three titles are quoted. Five shortened titles give the heading, three quoted
        // lines and "……等 5 个", where the figure is the full count.
        for (qsizetype i = 0; i < std::min(titles.size(), listedTitles); ++i) {
            // The width of the quote marks is subtracted so each quoted title, marks included,
            // fits the content width.
            const int quotes = metrics.horizontalAdvance(QStringLiteral("“”"));
            lines << QStringLiteral("“") +
                         metrics.elidedText(DisplayText::line(titles[i]), Qt::ElideRight,
                                            contentWidth - quotes) +
                         QStringLiteral("”");
        }
        if (titles.size() > listedTitles)
            lines << QStringLiteral("……等 %1 个").arg(titles.size());
    }
    if (const qsizetype notes = m_plan.shortenedNotes(withDuplicates); notes > 0)
        lines << QStringLiteral("%1 条备注超过 20000 个字符，导入时会截短。").arg(notes);
    m_shortened->setText(lines.join(u'\n'));
    // Hidden when empty, so the layout keeps no blank paragraph.
    m_shortened->setVisible(!lines.isEmpty());
}

} // namespace kelmo::ui
