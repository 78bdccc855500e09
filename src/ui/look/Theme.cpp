#include "Theme.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace pendril::Theme {

namespace {

struct Pair {
    QColor light;
    QColor dark;
};

QColor rgb(qreal red, qreal green, qreal blue, qreal alpha = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor grey(qreal white, qreal alpha)
{
    return rgb(white, white, white, alpha);
}

const std::array<Pair, 11>& table()
{
    // One row per Role, in the enum's order.
    static const std::array<Pair, 11> rows{{
        {rgb(0.11, 0.11, 0.12), grey(1.0, 1.0)},            // solidPrimary
        {grey(1.0, 1.0), rgb(0.06, 0.06, 0.07)},            // onSolidPrimary
        {rgb(0.985, 0.985, 0.985), rgb(0.05, 0.05, 0.055)}, // surface
        {grey(0.0, 0.045), grey(1.0, 0.08)},                // card
        {grey(0.0, 0.07), grey(1.0, 0.07)},                 // hairline
        {grey(1.0, 1.0), grey(1.0, 0.16)},                  // selectedSegment
        {grey(1.0, 1.0), grey(0.0, 1.0)},                   // inverse
        {grey(0.0, 1.0), grey(1.0, 1.0)},                   // primary
        {grey(0.0, 0.50), grey(1.0, 0.50)},                 // secondary
        {grey(0.0, 0.26), grey(1.0, 0.25)},                 // tertiary
        {rgb(0.75, 0.11, 0.16), rgb(1.0, 0.48, 0.39)},      // destructive
    }};
    return rows;
}

} // namespace

const QColor& color(Role role, ColorScheme scheme)
{
    const Pair& pair = table()[static_cast<std::size_t>(role)];
    return scheme == ColorScheme::dark ? pair.dark : pair.light;
}

QColor color(Role role, ColorScheme scheme, qreal opacity)
{
    QColor result = color(role, scheme);
    result.setAlphaF(float(result.alphaF() * opacity));
    return result;
}

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    // A spring past its target takes t beyond 0…1: the components stay in range.
    const auto between = [t](float a, float b) {
        return std::clamp(float(a + (b - a) * t), 0.0f, 1.0f);
    };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}

ColorScheme schemeOf(const QPalette& palette)
{
    const int text = palette.color(QPalette::WindowText).lightness();
    const int window = palette.color(QPalette::Window).lightness();
    return text > window ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme scheme()
{
    return schemeOf(QGuiApplication::palette());
}

QPalette palette(ColorScheme scheme)
{
    const auto pick = [scheme](Role role) { return color(role, scheme); };
    // Roles with alpha are flattened over the surface: a palette colour is often used as an
    // opaque fill by the platform style.
    const QColor surface = pick(Role::surface);
    const auto over = [&surface](const QColor& top) {
        const qreal a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + surface.redF() * (1 - a)),
                                float(top.greenF() * a + surface.greenF() * (1 - a)),
                                float(top.blueF() * a + surface.blueF() * (1 - a)));
    };
    const QColor text = pick(Role::primary);
    const QColor secondary = over(pick(Role::secondary));
    const QColor tertiary = over(pick(Role::tertiary));
    const QColor card = over(pick(Role::card));

    QPalette result;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        result.setColor(group, QPalette::Window, surface);
        result.setColor(group, QPalette::WindowText, text);
        result.setColor(group, QPalette::Base, scheme == ColorScheme::dark ? card : surface);
        result.setColor(group, QPalette::AlternateBase, card);
        result.setColor(group, QPalette::Text, text);
        result.setColor(group, QPalette::Button, card);
        result.setColor(group, QPalette::ButtonText, text);
        result.setColor(group, QPalette::BrightText, pick(Role::onSolidPrimary));
        result.setColor(group, QPalette::PlaceholderText, tertiary);
        result.setColor(group, QPalette::Highlight, pick(Role::solidPrimary));
        result.setColor(group, QPalette::HighlightedText, pick(Role::onSolidPrimary));
        result.setColor(group, QPalette::ToolTipBase, surface);
        result.setColor(group, QPalette::ToolTipText, text);
        result.setColor(group, QPalette::Link, text);
        result.setColor(group, QPalette::LinkVisited, secondary);
    }
    result.setColor(QPalette::Disabled, QPalette::Window, surface);
    result.setColor(QPalette::Disabled, QPalette::Base, surface);
    result.setColor(QPalette::Disabled, QPalette::Button, card);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        result.setColor(QPalette::Disabled, role, tertiary);
    }
    result.setColor(QPalette::Disabled, QPalette::Highlight, secondary);
    result.setColor(QPalette::Disabled, QPalette::HighlightedText, surface);
    return result;
}

} // namespace pendril::Theme
