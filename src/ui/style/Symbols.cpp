#include "ui/style/Symbols.h"

#include "ui/style/Typography.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace kelmo::ui::Symbols {

namespace {
QString g_family;

struct Glyph {
    char16_t material;
    const char16_t* fallback;
};

const QHash<QString, Glyph>& glyphs() {
    static const QHash<QString, Glyph> table{
        {QStringLiteral("sun.max"), {0xe430, u"☀"}},
        {QStringLiteral("calendar"), {0xe935, u"▦"}},
        {QStringLiteral("checklist"), {0xe6b1, u"☰"}},
        {QStringLiteral("gift"), {0xe8f6, u"♥"}},
        {QStringLiteral("checkmark.circle"), {0xe92d, u"✓"}},
        {QStringLiteral("checkmark.circle.fill"), {0xe86c, u"✔"}},
        {QStringLiteral("slider.horizontal.3"), {0xe429, u"≡"}},
        {QStringLiteral("magnifyingglass"), {0xe8b6, u"⌕"}},
        {QStringLiteral("plus"), {0xe145, u"+"}},
        {QStringLiteral("chevron.left"), {0xe5cb, u"‹"}},
        {QStringLiteral("chevron.right"), {0xe5cc, u"›"}},
        {QStringLiteral("xmark"), {0xe5cd, u"×"}},
        {QStringLiteral("star"), {0xe83a, u"☆"}},
        {QStringLiteral("star.fill"), {0xe838, u"★"}},
        {QStringLiteral("ellipsis"), {0xe5d3, u"⋯"}},
        {QStringLiteral("sparkles"), {0xe65f, u"✦"}},
        {QStringLiteral("circle"), {0xe836, u"○"}},
    };
    return table;
}
} // namespace

bool load() {
    if (!g_family.isEmpty())
        return true;
    // Installed system-wide, the font is already known to fontconfig; adding the file again
    // would make it parse the file a second time at start-up.
    if (QFontDatabase::hasFamily(QStringLiteral("Material Icons"))) {
        g_family = QStringLiteral("Material Icons");
        return true;
    }
    const QStringList candidates{
        QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
    };
    for (const QString& path : candidates) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                g_family = families.first();
                return true;
            }
        }
    }
    return false;
}

bool available() {
    return !g_family.isEmpty();
}

QString glyph(const QString& name) {
    const auto it = glyphs().constFind(name);
    if (it == glyphs().constEnd())
        return QStringLiteral("?");
    if (available())
        return QString(QChar(it->material));
    return QString::fromUtf16(it->fallback);
}

QFont font(int pixels) {
    if (!available())
        return Type::system(pixels);
    QFont f(g_family);
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QIcon icon(const QString& name, int pixels, const QColor& color) {
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixels, pixels) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(font(pixels));
    painter.drawText(QRect(0, 0, pixels, pixels), Qt::AlignCenter, glyph(name));
    return QIcon(pixmap);
}

} // namespace kelmo::ui::Symbols
