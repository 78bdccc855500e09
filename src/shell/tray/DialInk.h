#pragma once

#include "shell/tray/DialMark.h"

#include <QColor>

#include <optional>

namespace pendril {

// How the tray's dial is coloured where the program draws the picture itself (a tray that does
// not recolour icons): one colour for the whole dial, with its parts at the drawing's opacities
// over the panel. Where the panel's colour is known the dial takes whichever of a dark and a
// light colour stands out more from it, so the ring reads at 3:1 or more and the part of the
// phase that is gone stays clearly apart from the part that is left; the break's dimming is
// eased where it would fall below 3:1. Where the panel is unknown, the dial stands on a backing
// in the other colour that covers the whole ring, so it reads on a light panel and on a dark one
// (and its break is dimmed only as far as that allows on any grey).
struct DialInk {
    static inline const QColor onLight = QColor(0x23, 0x26, 0x29);
    static inline const QColor onDark = QColor(0xf5, 0xf5, 0xf5);
    // What a ring must reach against the panel.
    static constexpr double legible = 3.0;

    QColor color = onLight;
    std::optional<QColor> backing = onDark;
    double breakOpacity = DialMark::breakDimming;

    friend bool operator==(const DialInk&, const DialInk&) = default;

    // trayForeground: the colour an XEmbed tray asks its icons to use; panel: the colour of the
    // panel behind the item as read off the screen; darkScheme: whether the desktop prefers
    // dark. Each none when not known. The panel's own colour wins over the tray's word when the
    // two would not read together.
    static DialInk choose(const std::optional<QColor>& trayForeground,
                          const std::optional<QColor>& panel,
                          const std::optional<bool>& darkScheme);

    // Whether a host that recolours a symbolic icon with the desktop theme's text colour (dark
    // under a light theme, which is assumed while the scheme is not known) draws it readably on
    // `panel`: not on a dark panel under a light theme.
    static bool themeInkReads(const QColor& panel, const std::optional<bool>& darkScheme);

    // The contrast ratio of two opaque colours (WCAG 2), 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // `color` at `opacity` over the opaque `below`.
    static QColor over(const QColor& below, const QColor& color, double opacity);
};

} // namespace pendril
