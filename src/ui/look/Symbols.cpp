/*
 * Turns stored symbol names into tinted square pixmaps. A name is found in the fixed table, and
 * the table's own icon string, never the name itself, builds the SVG resource path. render draws
 * that SVG and recolours it, or draws a dot for a name not in the table. pixmap caches each result
 * in QPixmapCache. paint sizes a request from the target rectangle and the painter's device ratio,
 * then centres the result.
 */
#include "Symbols.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>

namespace pendril::Symbols {

namespace {

// filled selects the fill icon set, whatever weight is asked for.
struct Entry {
    const char16_t* name;
    const char* icon;
    bool filled;
};

// Stored names and the icon each one draws.
constexpr auto entries = std::to_array<Entry>({
    {u"eye", "eye", false},
    {u"brain.head.profile", "brain", false},
    {u"flame", "flame", false},
    {u"bolt", "lightning", false},
    {u"target", "target", false},
    {u"leaf", "leaf", false},
    {u"book", "book", false},
    {u"pencil", "pencil", false},
    {u"laptopcomputer", "laptop", false},
    {u"headphones", "headphones", false},
    {u"paintbrush.pointed", "paint-brush", false},
    {u"sparkles", "sparkle", false},
    {u"sun.max", "sun", false},
    {u"moon", "moon", false},
    {u"heart", "heart", false},
    {u"cup.and.saucer", "coffee", false},
    {u"figure.walk", "person-simple-walk", false},
    {u"music.note", "music-note", false},
    {u"flame.fill", "flame", true},
    {u"pause.fill", "pause", true},
    {u"speaker.wave.2.fill", "speaker-high", true},
    {u"speaker.slash", "speaker-slash", false},
    {u"ellipsis", "dots-three", false},
    {u"chevron.down", "caret-down", false},
    {u"checkmark", "check", false},
    {u"circle.slash", "prohibit", false},
    {u"scope", "crosshair", false},
    {u"exclamationmark.circle", "warning-circle", false},
    {u"exclamationmark.triangle", "warning", false},
    {u"arrow.counterclockwise", "arrow-counter-clockwise", false},
    {u"calendar", "calendar-blank", false},
    {u"cloud.rain", "cloud-rain", false},
    {u"waveform", "waveform", false},
    {u"arrow.up.forward.app", "arrow-square-out", false},
    {u"checklist", "list-checks", false},
    {u"trophy", "trophy", false},
    {u"snowflake", "snowflake", false},
    {u"plus", "plus", false},
    {u"chart.bar", "chart-bar", false},
    {u"gearshape", "gear-six", false},
    {u"timer", "timer", false},
    {u"minus.circle.fill", "minus-circle", true},
    {u"globe", "globe", false},
    {u"clock", "clock", false},
    {u"checkmark.circle", "check-circle", false},
    {u"exclamationmark.circle.fill", "warning-circle", true},
    {u"checkmark.circle.fill", "check-circle", true},
});

// A linear search by exact name; returns null for a name outside the table.
const Entry* find(QStringView name)
{
    const auto* found = std::find_if(entries.begin(), entries.end(), [name](const Entry& entry) {
        return name == QStringView(entry.name);
    });
    return found == entries.end() ? nullptr : found;
}

// The resource holding an entry's icon. Built from the table's own icon name only.
QString resourcePath(const Entry& entry, Weight weight)
{
    const QString icon = QString::fromLatin1(entry.icon);
    // A filled entry ignores the weight: "flame.fill" asked in bold becomes
    // ":/icons/fill/flame-fill.svg".
    if (entry.filled) {
        return QStringLiteral(":/icons/fill/%1-fill.svg").arg(icon);
    }
    switch (weight) {
    case Weight::light:
        return QStringLiteral(":/icons/light/%1-light.svg").arg(icon);
    case Weight::bold:
        return QStringLiteral(":/icons/bold/%1-bold.svg").arg(icon);
    case Weight::regular:
        break;
    }
    // Regular has no suffix: "eye" becomes ":/icons/regular/eye.svg".
    return QStringLiteral(":/icons/regular/%1.svg").arg(icon);
}

QImage render(const Entry* entry, int pixels, Weight weight, const QColor& color)
{
    // A transparent start keeps everything outside the glyph clear.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (entry == nullptr) {
        // The no-icon dot: a quarter of the square, centred.
        const qreal diameter = pixels * 0.25;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(
            QRectF((pixels - diameter) / 2, (pixels - diameter) / 2, diameter, diameter));
        return image;
    }
    QSvgRenderer renderer(resourcePath(*entry, weight));
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // The icons are drawn in one colour: keep their coverage, take the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

Weight weightFor(QFont::Weight fontWeight)
{
    // Medium (500) lies between Light (300) and DemiBold (600), so it maps to regular.
    if (fontWeight <= QFont::Light) {
        return Weight::light;
    }
    if (fontWeight < QFont::DemiBold) {
        return Weight::regular;
    }
    return Weight::bold;
}

const QStringList& names()
{
    // Built once, on the first call.
    static const QStringList list = [] {
        QStringList result;
        for (const Entry& entry : entries) {
            result << QString::fromUtf16(entry.name);
        }
        return result;
    }();
    return list;
}

bool isKnown(QStringView name)
{
    return find(name) != nullptr;
}

int glyphSize(int fontPixelSize)
{
    // The icons leave about a tenth of their square empty on each side, so this square makes a
    // glyph about as tall as the text's capitals and ascenders.
    return int(std::lround(fontPixelSize * 1.2));
}

QPixmap pixmap(QStringView name, int size, Weight weight, const QColor& color,
               qreal devicePixelRatio)
{
    // A ratio of zero or below counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // For example, size 13 at ratio 1.5 is 19.5, rounded up to 20 device pixels; never below 1.
    const int pixels = std::max(1, int(std::ceil(size * ratio)));
    // Nothing is cached for the empty name or a non-positive size.
    if (name.isEmpty() || size <= 0) {
        QPixmap empty(pixels, pixels);
        empty.fill(Qt::transparent);
        empty.setDevicePixelRatio(ratio);
        return empty;
    }
    const Entry* entry = find(name);
    // Every unknown name shares the key "?", so they share one cached dot. The key uses device
    // pixels, so each screen ratio gets its own entry.
    const QString key =
        QStringLiteral("pendril-symbol:%1:%2:%3:%4:%5")
            .arg(entry != nullptr ? QString::fromUtf16(entry->name) : QStringLiteral("?"))
            .arg(pixels)
            .arg(int(weight))
            .arg(ratio)
            .arg(color.rgba(), 0, 16);
    QPixmap result;
    if (!QPixmapCache::find(key, &result)) {
        result = QPixmap::fromImage(render(entry, pixels, weight, color));
        QPixmapCache::insert(key, result);
    }
    // Marks the ratio so that the pixmap reports its logical size when drawn.
    result.setDevicePixelRatio(ratio);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, QStringView name, Weight weight,
           const QColor& color)
{
    // The shorter side keeps the glyph square inside a non-square rect.
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0 || name.isEmpty()) {
        return;
    }
    const QPixmap glyph =
        pixmap(name, int(std::lround(side)), weight, color,
               painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0);
    // The logical size is device pixels divided by the ratio (20 / 1.5 ≈ 13.3), so centring works
    // in logical units.
    const QSizeF drawn = glyph.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2),
        glyph);
}

QString spokenName(QStringView name)
{
    // Empty parts are dropped, so doubled dots give no empty words.
    QStringList words = name.toString().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // How the glyph is drawn is no part of what it shows.
    static const QStringList drawing{QStringLiteral("fill"), QStringLiteral("circle"),
                                     QStringLiteral("square")};
    // Only trailing drawing words are removed, and at least one word is kept:
    // "checkmark.circle.fill" becomes "checkmark", while "circle.slash" stays "circle slash".
    while (words.size() > 1 && drawing.contains(words.last())) {
        words.removeLast();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace pendril::Symbols
