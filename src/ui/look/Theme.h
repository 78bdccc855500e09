#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace pendril {

enum class ColorScheme { light, dark };

// The named colours of every view: the palette and the three hierarchical text levels, each with
// a light and a dark value in one table. Views look a colour up when they paint, from the scheme
// the application applies, so a scheme change repaints with the other values without rebuilding
// any widget.
namespace Theme {

enum class Role {
    // Solid accent: prominent buttons, the switch's track when on, the main window's tint.
    solidPrimary,
    // Text and knob drawn on solidPrimary.
    onSolidPrimary,
    // Background of the main window and beneath the popover's tint.
    surface,
    // Fill of flat capsules and of cards.
    card,
    // Half-pixel borders of capsules and of the switch track.
    hairline,
    // The selected segment of the pill tabs.
    selectedSegment,
    // The text background: fill inside the check circle.
    inverse,
    // The hierarchical text levels.
    primary,
    secondary,
    tertiary,
    // The title of a button whose action destroys data, red as the desktops mark such actions.
    destructive,
    // What floats over a window: the fill of menus, tooltips and the app chooser's list, a step
    // apart from the surface beneath so that it reads as lifted.
    raised,
    // The edge round what floats, which parts it from a surface of the same lightness.
    raisedEdge,
};

// The colour of a role in a scheme: a reference into the table, so looking up allocates nothing.
const QColor& color(Role role, ColorScheme scheme);

// The colour with its alpha multiplied by `opacity`, for the "primary at 0.12" kind of fills.
QColor color(Role role, ColorScheme scheme, qreal opacity);

// The colour a fraction `t` of the way from `from` to `to` (components and alpha, unpremultiplied),
// for colours that change over an animation.
QColor mix(const QColor& from, const QColor& to, qreal t);

// The scheme a palette shows: dark when its text is lighter than its window. A palette that
// reads neither way (equal lightness) counts as light.
ColorScheme schemeOf(const QPalette& palette);

// The scheme the application applies now (its palette).
ColorScheme scheme();

// `top` composited over the opaque `bottom`: the opaque colour a translucent one shows there.
QColor over(const QColor& top, const QColor& bottom);

// The application palette for the scheme, built from the table alone: window and base on the
// surface, text in the primary level, placeholders in the secondary one, the accent as
// highlight. Every role of every colour group is set, so nothing of the desktop's palette or of
// Qt's default one shows through.
QPalette palette(ColorScheme scheme);

} // namespace Theme
} // namespace pendril
