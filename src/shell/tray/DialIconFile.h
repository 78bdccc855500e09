#pragma once

#include "shell/tray/DialGlyph.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace pendril {

// The dial as a symbolic SVG icon, for trays that draw an icon by name from a folder the program
// names and recolour it to suit the panel. GTK-based hosts recolour symbolic icons ("-symbolic"
// names) by forcing the fill of every shape, so each part is a filled outline, never a stroke;
// Plasma recolours what uses currentColor under the "ColorScheme-Text" class.
namespace DialIconFile {

// The icon's name for the state on its step (see DialGlyph::rounded): one name per drawing, so
// the names stay as few as the cached dials.
QString iconName(const DialGlyph::State& state);

// The SVG document, 16 by 16, drawn as DialMark draws the state on its step.
QByteArray document(const DialGlyph::State& state);

// The same drawing in one fixed colour, for a host that draws icons by name and would recolour
// the symbolic one with a colour that does not read on its panel: a name without "-symbolic",
// which hosts draw as it is, that says the colour; the break dimmed to `breakOpacity`.
QString iconName(const DialGlyph::State& state, const QColor& ink);
QByteArray document(const DialGlyph::State& state, const QColor& ink, double breakOpacity);

} // namespace DialIconFile
} // namespace pendril
