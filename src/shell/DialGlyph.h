#pragma once

#include <QHash>
#include <QImage>

namespace pendril {

// The small dial the tray icon shows: a ring with the share of the phase that is left. A
// stand-in until the timer views draw the real one. Images are template images (only alpha is
// drawn); the tray tints them.
class DialGlyph {
public:
    enum class Style { idle, running, paused, onBreak };

    struct State {
        // The share of the phase left, in [0, 1].
        double fraction = 1;
        Style style = Style::idle;
        bool drifting = false;
    };

    static constexpr int points = 16;
    // Steps of the fraction: finer would redraw the icon more often with no visible change.
    static constexpr int steps = 120;

    // devicePixelRatio: the screen's; images are drawn at no less than 2.
    explicit DialGlyph(qreal devicePixelRatio);

    // The same state (after the fraction is taken to the nearest step) always gives the same
    // image object (same cacheKey), so an unchanged dial compares equal and costs no redraw.
    QImage image(const State& state);

private:
    QImage draw(int step, Style style, bool drifting) const;

    qreal m_ratio;
    QHash<int, QImage> m_cache;
};

} // namespace pendril
