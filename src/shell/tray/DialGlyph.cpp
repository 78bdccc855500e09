/*
 * Renders the tray's dial icon for a State and caches each image, keyed on the remaining fraction
 * rounded to one of `steps` positions, the style, the drifting flag and the clamped pixel ratio.
 * Each image is drawn from the rounded state, so every state that shares a key looks the same. The
 * cache only grows, but it is bounded by the steps, styles, flag and ratios in use.
 */
#include "DialGlyph.h"

#include "DialMark.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pendril::DialGlyph {

namespace {

struct Key {
    int step = 0;
    State::Style style = State::Style::idle;
    bool drifting = false;
    qreal ratio = 2;

    friend bool operator==(const Key&, const Key&) = default;
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.step, int(key.style), key.drifting, key.ratio);
}

// NaN counts as 0, and out-of-range values are clamped to [0, 1]. For example, 0.5 becomes
// steps/2, rounded.
int stepOf(double remaining)
{
    if (std::isnan(remaining)) {
        return 0;
    }
    return int(std::round(std::clamp(remaining, 0.0, 1.0) * steps));
}

QImage draw(const State& state, qreal ratio)
{
    const int pixels = int(std::ceil(points * ratio));
    QImage made(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The allocation failed; an empty image goes back to the caller.
    if (made.isNull()) {
        return {};
    }
    made.setDevicePixelRatio(ratio);
    made.fill(Qt::transparent);
    {
        QPainter painter(&made);
        // The painter's scope ends here, so painting is finished before the text is set.
        DialMark{state, lineWidth}.paint(painter, QRectF(0, 0, points, points));
    }
    made.setText(QStringLiteral("Description"), QLatin1String(description));
    return made;
}

} // namespace

State rounded(const State& state)
{
    // Adding 0.0 turns a negative zero into zero.
    return {stepOf(state.remaining) / double(steps) + 0.0, state.style, state.drifting};
}

QImage image(const State& state, qreal devicePixelRatio)
{
    // Filled on demand, never emptied; bounded by the rounding (per ratio).
    static QHash<Key, QImage> cache;
    // NaN becomes 2; any other value is kept between 2 and 8.
    const qreal ratio =
        std::isnan(devicePixelRatio) ? 2 : std::clamp<qreal>(devicePixelRatio, 2, 8);
    const Key key{stepOf(state.remaining), state.style, state.drifting, ratio};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    QImage made = draw(rounded(state), ratio);
    if (made.isNull()) {
        // A failed draw is stored as a transparent 1x1 image, so callers never get a null image
        // and the failure is not retried.
        made = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
    }
    cache.insert(key, made);
    return made;
}

QImage image(const State& state)
{
    return image(state, screenRatio());
}

qreal screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Never below 2; with no screen, 2.
    return std::max<qreal>(screen != nullptr ? screen->devicePixelRatio() : 2, 2);
}

} // namespace pendril::DialGlyph
