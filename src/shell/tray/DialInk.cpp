#include "DialInk.h"

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

double luminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// The least break opacity, in steps of a twentieth from the usual dimming, at which the dial
// still reads on the panel.
double breakOpacityOn(const QColor& panel, const QColor& color)
{
    double opacity = DialMark::breakDimming;
    while (opacity < 1 &&
           DialInk::contrast(DialInk::over(panel, color, opacity), panel) < DialInk::legible) {
        opacity = std::min(1.0, opacity + 0.05);
    }
    return opacity;
}

// The same for a dial on a backing where the panel is unknown: the least opacity at which the
// ring (its backing, the part left or the part gone) reads on a panel of any grey.
double breakOpacityOnAnyGrey(const QColor& color, const QColor& backing)
{
    const auto reads = [&color, &backing](double opacity) {
        const QColor left = DialInk::over(backing, color, opacity);
        const QColor gone = DialInk::over(backing, color, opacity / 4);
        for (int grey = 0; grey < 256; grey += 5) {
            const QColor panel(grey, grey, grey);
            if (std::max({DialInk::contrast(backing, panel), DialInk::contrast(left, panel),
                          DialInk::contrast(gone, panel)}) < DialInk::legible) {
                return false;
            }
        }
        return true;
    };
    double opacity = DialMark::breakDimming;
    while (opacity < 1 && !reads(opacity)) {
        opacity = std::min(1.0, opacity + 0.05);
    }
    return opacity;
}

} // namespace

double DialInk::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor DialInk::over(const QColor& below, const QColor& color, double opacity)
{
    const auto mix = [opacity](double under, double above) {
        return under + (above - under) * opacity;
    };
    return QColor::fromRgbF(float(mix(below.redF(), color.redF())),
                            float(mix(below.greenF(), color.greenF())),
                            float(mix(below.blueF(), color.blueF())));
}

DialInk DialInk::choose(const std::optional<QColor>& trayForeground,
                        const std::optional<QColor>& panel, const std::optional<bool>& darkScheme)
{
    if (panel) {
        QColor color = contrast(onLight, *panel) >= contrast(onDark, *panel) ? onLight : onDark;
        if (trayForeground && contrast(*trayForeground, *panel) >= legible) {
            color = *trayForeground;
        }
        return {color, std::nullopt, breakOpacityOn(*panel, color)};
    }
    if (trayForeground) {
        return {*trayForeground, std::nullopt, DialMark::breakDimming};
    }
    // The scheme says nothing sure of the panel (a dark panel on a light desktop is common).
    const bool dark = darkScheme.value_or(false);
    const QColor color = dark ? onDark : onLight;
    const QColor backing = dark ? onLight : onDark;
    return {color, backing, breakOpacityOnAnyGrey(color, backing)};
}

bool DialInk::themeInkReads(const QColor& panel, const std::optional<bool>& darkScheme)
{
    return contrast(darkScheme.value_or(false) ? onDark : onLight, panel) >= legible;
}

} // namespace pendril
