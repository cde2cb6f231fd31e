#include "ui/preferences/PreferencesView.h"

#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/editor/ToggleSwitch.h"
#include "ui/preferences/AppearanceOptions.h"
#include "ui/preferences/FormGroup.h"
#include "ui/style/ComboBoxName.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int viewWidth = 390;
constexpr int rowHeight = 44;
constexpr int pagePadding = 12;
constexpr int footerRowHeight = 36;

QLabel* rowLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(Type::system(13));
    return label;
}

QPushButton* rowButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setFont(Type::system(13));
    button->setAutoDefault(false);
    // Fusion leaves no room around Han text in a push button; give it the usual padding.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 28);
    button->setFixedHeight(26);
    return button;
}

void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

PreferencesView::PreferencesView(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setFixedWidth(viewWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    column->setSpacing(0);
    auto* group = new FormGroup(this);
    m_group = group;
    column->addWidget(group);

    m_appearance = new QComboBox;
    m_appearance->setObjectName(QStringLiteral("appearanceChoice"));
    nameComboBox(m_appearance, QStringLiteral("外观"));
    m_appearance->setFont(Type::system(13));
    m_appearance->setMinimumWidth(96);
    for (const auto& option : AppearanceOptions::all())
        m_appearance->addItem(option.title);
    // `activated`, not `currentIndexChanged`: only the user's choice is stored, and choosing the
    // shown option again stores it again.
    connect(m_appearance, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < AppearanceOptions::all().size())
            m_state.setAppearance(AppearanceOptions::all()[index].value);
    });
    QLabel* appearanceLabel = rowLabel(QStringLiteral("外观"));
    appearanceLabel->setBuddy(m_appearance);
    group->addRow(appearanceLabel, m_appearance, rowHeight);

    auto* status = new QWidget;
    auto* statusLine = new QHBoxLayout(status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    m_notificationsOn = new QLabel(QStringLiteral("已开启"));
    m_notificationsOn->setObjectName(QStringLiteral("notificationsOn"));
    m_notificationsOn->setFont(Type::system(13));
    m_enableNotifications = rowButton(QStringLiteral("开启"));
    m_enableNotifications->setObjectName(QStringLiteral("enableNotifications"));
    // Said on its own, "开启" would not tell what it turns on.
    m_enableNotifications->setAccessibleName(QStringLiteral("开启系统通知"));
    connect(m_enableNotifications, &QPushButton::clicked, this,
            [this] { m_state.requestNotifications(); });
    statusLine->addWidget(m_notificationsOn);
    statusLine->addWidget(m_enableNotifications);
    group->addRow(rowLabel(QStringLiteral("系统通知")), status, rowHeight);

    // Reminders reach the user only while the application runs; once they are on, it offers to
    // start at login without a window. The row is always there, unavailable until then: the
    // window keeps its size, since resizing it would bring it back from the taskbar.
    m_startAtLogin = new ToggleSwitch(QString());
    m_startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    m_startAtLogin->setAccessibleName(QStringLiteral("登录后在后台运行"));
    const QString why = QStringLiteral("登录时在后台启动栖页，不打开窗口，提醒按时送达");
    m_startAtLoginWhy = why;
    // `toggled`, so that assistive technologies, which toggle rather than click, reach it too;
    // refresh() blocks it while it shows the state.
    connect(m_startAtLogin, &QAbstractButton::toggled, this,
            [this](bool on) { m_state.setStartsAtLogin(on); });
    QLabel* startAtLoginLabel = rowLabel(QStringLiteral("登录后在后台运行"));
    m_startAtLoginLabel = startAtLoginLabel;
    startAtLoginLabel->setToolTip(why);
    group->addRow(startAtLoginLabel, m_startAtLogin, rowHeight);

    // The row's label says what the switch does, as in the row above.
    m_lunarCalendar = new ToggleSwitch(QString());
    m_lunarCalendar->setObjectName(QStringLiteral("lunarCalendarSwitch"));
    m_lunarCalendar->setAccessibleName(QStringLiteral("显示农历"));
    connect(m_lunarCalendar, &QAbstractButton::toggled, this,
            [this](bool on) { m_state.setShowsLunarCalendar(on); });
    group->addRow(rowLabel(QStringLiteral("显示农历")), m_lunarCalendar, rowHeight);

    m_smallNewYear = new QComboBox;
    m_smallNewYear->setObjectName(QStringLiteral("smallNewYearChoice"));
    m_smallNewYear->setAccessibleName(QStringLiteral("小年"));
    m_smallNewYear->setFont(Type::system(13));
    m_smallNewYear->setMinimumWidth(96);
    m_smallNewYear->addItem(QStringLiteral("北方 廿三"));
    m_smallNewYear->addItem(QStringLiteral("南方 廿四"));
    connect(m_smallNewYear, &QComboBox::activated, this, [this](int index) {
        m_state.setSmallNewYear(index == 1 ? LunarTexts::SmallNewYear::south
                                           : LunarTexts::SmallNewYear::north);
    });
    QLabel* smallNewYearLabel = rowLabel(QStringLiteral("小年"));
    smallNewYearLabel->setBuddy(m_smallNewYear);
    group->addRow(smallNewYearLabel, m_smallNewYear, rowHeight);

    m_holidays = new ToggleSwitch(QStringLiteral("显示休班安排"));
    m_holidays->setObjectName(QStringLiteral("holidaysSwitch"));
    connect(m_holidays, &QAbstractButton::toggled, this,
            [this](bool on) { m_state.setShowsHolidays(on); });
    group->addRow(rowLabel(QStringLiteral("节假日")), m_holidays, rowHeight);

    // Opening the folder writes nothing, so it stays available in a read-only run.
    m_openDirectory = rowButton(QStringLiteral("打开本地目录"));
    m_openDirectory->setObjectName(QStringLiteral("openDirectory"));
    connect(m_openDirectory, &QPushButton::clicked, this, &PreferencesView::openDirectory);
    group->addRow(rowLabel(QStringLiteral("数据")), m_openDirectory, rowHeight);

    m_footer = new QLabel(QStringLiteral("栖页 1.0.0 · 数据仅保存在这台电脑"));
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setFont(Type::system(11));
    group->addRow(m_footer, nullptr, footerRowHeight);

    m_observer = new StateObserver(
        state, [this] { refresh(); }, this);
    applyColours();
    refresh();
}

void PreferencesView::refresh() {
    {
        const QSignalBlocker block(m_appearance);
        m_appearance->setCurrentIndex(int(AppearanceOptions::indexOf(m_state.appearance())));
    }
    {
        const QSignalBlocker block(m_lunarCalendar);
        m_lunarCalendar->setChecked(m_state.showsLunarCalendar());
    }
    {
        const QSignalBlocker block(m_smallNewYear);
        m_smallNewYear->setCurrentIndex(
            m_state.smallNewYear() == LunarTexts::SmallNewYear::south ? 1 : 0);
    }
    {
        const QSignalBlocker block(m_holidays);
        m_holidays->setChecked(m_state.showsHolidays());
    }
    const bool enabled = m_state.notificationsEnabled();
    m_notificationsOn->setVisible(enabled);
    m_enableNotifications->setVisible(!enabled);
    {
        const QSignalBlocker block(m_startAtLogin);
        m_startAtLogin->setChecked(m_state.startsAtLogin());
    }
    m_startAtLogin->setEnabled(enabled);
    m_startAtLoginLabel->setEnabled(enabled);
    m_startAtLogin->setToolTip(enabled ? m_startAtLoginWhy : QStringLiteral("开启系统通知后可用"));
    // As tall as the rows, with the same margin below as above.
    setFixedSize(viewWidth, 2 * pagePadding + m_group->shownHeight());
}

void PreferencesView::openDirectory() {
    // An absolute path, so that a relative KELMO_DATA_DIR still names the folder the data file
    // is in. The result is not waited for or reported.
    const QString directory = QFileInfo(m_state.directory()).absoluteFilePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(directory));
}

void PreferencesView::applyColours() {
    setInk(m_notificationsOn, Ink::secondary());
    setInk(m_footer, Ink::secondary());
}

void PreferencesView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
    QWidget::changeEvent(event);
}

void PreferencesView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Ink::page());
}

} // namespace kelmo::ui
