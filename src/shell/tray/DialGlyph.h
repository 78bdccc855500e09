#pragma once

#include <QImage>
#include <QtGlobal>

namespace pendril {

// The small dial of the tray item: the share of the phase that is left, as an arc from twelve
// o'clock. Images are template images (only alpha is drawn; the tray tints them) and come from a
// process-wide cache, so the same state always gives the same image object (same cacheKey) and
// an unchanged dial costs the caller no redraw. Main thread only.
namespace DialGlyph {

struct State {
    enum class Style { idle, running, paused, onBreak };

    // The share of the phase still to run, 0...1.
    double remaining = 0.75;
    Style style = Style::idle;
    // Draws the drift dot.
    bool drifting = false;

    friend bool operator==(const State&, const State&) = default;
};

// The image's side in points.
inline constexpr int points = 16;
// The remaining share is taken to the nearest 1/120: finer would redraw the tray more often with
// no visible change, and it bounds the cache at 121 x 4 x 2 images per pixel ratio.
inline constexpr int steps = 120;
inline constexpr double lineWidth = 2.6;
// The description a screen reader gives for the image.
inline constexpr char description[] = "Pendril";

// The state with `remaining` on the nearest step (half away from zero), clamped to 0...1; NaN
// counts as 0.
State rounded(const State& state);

// The dial at `devicePixelRatio` (at least 2). The ratio is part of the cache key, so a dial
// for a sharper screen is drawn anew instead of being scaled up.
QImage image(const State& state, qreal devicePixelRatio);

// The dial at the primary screen's ratio (2 without a screen).
QImage image(const State& state);

// The ratio image(state) draws at: the primary screen's, at least 2.
qreal screenRatio();

} // namespace DialGlyph
} // namespace pendril
