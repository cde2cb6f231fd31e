#include "ui/style/Symbols.h"

#include "ui/style/Typography.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QStandardPaths>

namespace kelmo::ui::Symbols {

namespace {
// The icon font is read straight from its TrueType file: the package also installs WOFF and
// WOFF2 copies under the same family name, and matching by name picks the WOFF2 one, which has
// to be decompressed, and costs a fontconfig match for every size drawn.
const QString fontFile =
    QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString iconFamily = QStringLiteral("Material Icons");

constexpr QFont::HintingPreference hinting = QFont::PreferVerticalHinting;

enum class Source { none, file, family };
Source g_source = Source::none;

// The font file, mapped rather than read (the glyph engine only touches the tables it needs),
// and one raw font per pixel size made from it. The sizes are cleared before the application
// object goes, since font engines must not outlive the font machinery they belong to; the
// mapping goes after them.
struct IconFont {
    QFile file;
    QByteArray data;
    QHash<int, QRawFont> sizes;
};

IconFont& iconFont() {
    static IconFont font;
    return font;
}

QHash<int, QRawFont>& rawFonts() {
    return iconFont().sizes;
}

QByteArray mappedFile(const QString& path) {
    QFile& file = iconFont().file;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (const uchar* data = file.map(0, file.size()))
        return QByteArray::fromRawData(reinterpret_cast<const char*>(data), file.size());
    return file.readAll();
}

const QRawFont& rawFont(int pixels) {
    QHash<int, QRawFont>& fonts = rawFonts();
    const auto found = fonts.constFind(pixels);
    if (found != fonts.constEnd())
        return *found;
    if (fonts.isEmpty())
        return *fonts.insert(pixels, QRawFont(iconFont().data, pixels, hinting));
    QRawFont sized = fonts.constBegin().value();
    sized.setPixelSize(pixels);
    return *fonts.insert(pixels, sized);
}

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
        {QStringLiteral("exclamationmark.triangle"), {0xe002, u"⚠"}},
        {QStringLiteral("questionmark.circle"), {0xe8fd, u"?"}},
    };
    return table;
}
// Without the TrueType file: the family by name, or the UI face for the plain fallback marks.
QFont fallbackFont(int pixels) {
    if (g_source != Source::family)
        return Type::system(pixels);
    QFont font(iconFamily);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
} // namespace

bool load() {
    if (g_source != Source::none)
        return true;
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, fontFile);
    if (!path.isEmpty()) {
        iconFont().data = mappedFile(path);
        const QRawFont& font = rawFont(16);
        if (font.isValid() && font.supportsCharacter(QChar(glyphs().constBegin()->material))) {
            qAddPostRoutine([] { rawFonts().clear(); });
            g_source = Source::file;
            return true;
        }
        rawFonts().clear();
    }
    if (QFontDatabase::hasFamily(iconFamily)) {
        g_source = Source::family;
        return true;
    }
    return false;
}

bool available() {
    return g_source != Source::none;
}

QString glyph(const QString& name) {
    const auto it = glyphs().constFind(name);
    if (it == glyphs().constEnd())
        return QStringLiteral("?");
    if (available())
        return QString(QChar(it->material));
    return QString::fromUtf16(it->fallback);
}

bool covers(const QString& name) {
    const QString text = glyph(name);
    switch (g_source) {
    case Source::file:
        return rawFont(16).supportsCharacter(text.at(0));
    case Source::family:
        return QFontMetrics(QFont(iconFamily)).inFont(text.at(0));
    case Source::none:
        break;
    }
    return false;
}

int lineHeight(int pixels) {
    if (g_source == Source::file) {
        const QRawFont& font = rawFont(pixels);
        return qRound(font.ascent()) + qRound(font.descent());
    }
    return QFontMetrics(fallbackFont(pixels)).height();
}

void draw(QPainter& painter, const QRectF& box, const QString& name, int pixels) {
    const QString text = glyph(name);
    if (g_source != Source::file) {
        painter.save();
        painter.setFont(fallbackFont(pixels));
        painter.drawText(box, Qt::AlignCenter, text);
        painter.restore();
        return;
    }
    // Placed as centred text would be: the advance centred across the box, the line of ascent
    // plus descent centred down it.
    const QRawFont& font = rawFont(pixels);
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
    if (indexes.isEmpty() || advances.isEmpty())
        return;
    const qreal ascent = qRound(font.ascent());
    const qreal height = ascent + qRound(font.descent());
    const QPointF origin(box.left() + (box.width() - advances.first().x()) / 2,
                         box.top() + (box.height() - height) / 2 + ascent);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(origin, run);
}

QIcon icon(const QString& name, int pixels, const QColor& color) {
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixels, pixels) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    draw(painter, QRectF(0, 0, pixels, pixels), name, pixels);
    return QIcon(pixmap);
}

} // namespace kelmo::ui::Symbols
