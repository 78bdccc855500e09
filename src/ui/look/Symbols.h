#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QStringView>

class QPainter;
class QRectF;

namespace pendril {

// The symbols the views draw, looked up by the symbol names the settings store and the views
// use. One fixed table maps each name to a vendored icon; a name outside it draws a small dot
// and never becomes part of a resource or file path, since names also come from settings and
// imported backups.
namespace Symbols {

// The stroke weight. Names ending in ".fill" are filled glyphs and ignore it.
enum class Weight { light, regular, bold };

// The weight that matches a font weight: light and below is light, up to medium is regular,
// semibold and above is bold.
Weight weightFor(QFont::Weight fontWeight);

// Every name of the table, in a fixed order.
const QStringList& names();

bool isKnown(QStringView name);

// The name as words for a screen reader: "cup.and.saucer" is "cup and saucer", and a filled
// or circled form reads as its plain one ("figure.walk.circle.fill" is "figure walk").
QString spokenName(QStringView name);

// The side of the square a glyph takes next to text of `fontPixelSize`.
int glyphSize(int fontPixelSize);

// The symbol as a square pixmap of `size` logical pixels, tinted `color`, for a screen of
// `devicePixelRatio`; cached per name, size, weight, ratio and colour. The empty name is no icon
// and gives a transparent pixmap; an unknown name gives the no-icon dot.
QPixmap pixmap(QStringView name, int size, Weight weight, const QColor& color,
               qreal devicePixelRatio);

// Draws the symbol centred in `rect`, as large as its shorter side, at the painter's ratio.
void paint(QPainter& painter, const QRectF& rect, QStringView name, Weight weight,
           const QColor& color);

} // namespace Symbols
} // namespace pendril
