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

const std::array<Pair, 13>& table()
{
    // One row per Role, in the enum's order.
    static const std::array<Pair, 13> rows{{
        {rgb(0.11, 0.11, 0.12), grey(1.0, 1.0)},            // solidPrimary
        {grey(1.0, 1.0), rgb(0.06, 0.06, 0.07)},            // onSolidPrimary
        {rgb(0.985, 0.985, 0.985), rgb(0.05, 0.05, 0.055)}, // surface
        {grey(0.0, 0.045), grey(1.0, 0.08)},                // card
        {grey(0.0, 0.07), grey(1.0, 0.07)},                 // hairline
        {grey(1.0, 1.0), grey(1.0, 0.16)},                  // selectedSegment
        {grey(1.0, 1.0), grey(0.0, 1.0)},                   // inverse
        {grey(0.0, 1.0), grey(1.0, 1.0)},                   // primary
        // Text in this level keeps 4.5:1 against the surface and the cards in both schemes.
        {grey(0.0, 0.58), grey(1.0, 0.55)},                 // secondary
        {grey(0.0, 0.26), grey(1.0, 0.25)},                 // tertiary
        {rgb(0.75, 0.11, 0.16), rgb(1.0, 0.48, 0.39)},      // destructive
        {grey(1.0, 1.0), rgb(0.15, 0.15, 0.16)},            // raised
        {grey(0.0, 0.14), grey(1.0, 0.16)},                 // raisedEdge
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

QColor over(const QColor& top, const QColor& bottom)
{
    const qreal a = top.alphaF();
    const auto blend = [a](float front, float back) { return float(front * a + back * (1 - a)); };
    return QColor::fromRgbF(blend(top.redF(), bottom.redF()), blend(top.greenF(), bottom.greenF()),
                            blend(top.blueF(), bottom.blueF()));
}

QPalette palette(ColorScheme scheme)
{
    const auto pick = [scheme](Role role) { return color(role, scheme); };
    // Roles with alpha are flattened over the surface: a palette colour is often used as an
    // opaque fill by the platform style.
    const QColor surface = pick(Role::surface);
    const auto flat = [&](Role role, qreal opacity = 1.0) {
        return over(color(role, scheme, opacity), surface);
    };
    const QColor text = pick(Role::primary);
    const QColor secondary = flat(Role::secondary);
    const QColor tertiary = flat(Role::tertiary);
    const QColor card = flat(Role::card);
    const QColor base = scheme == ColorScheme::dark ? card : surface;

    // Every role of every group is set: a role left unset would show the desktop's or Qt's own
    // colour (its blue highlight, its grey window) wherever the platform style reads it.
    QPalette result(text, surface);
    const auto setAll = [&result](QPalette::ColorGroup group, QPalette::ColorRole role,
                                  const QColor& colour) { result.setColor(group, role, colour); };
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor ink = disabled ? tertiary : text;
        setAll(group, QPalette::Window, surface);
        setAll(group, QPalette::WindowText, ink);
        setAll(group, QPalette::Base, disabled ? surface : base);
        setAll(group, QPalette::AlternateBase, card);
        setAll(group, QPalette::Text, ink);
        setAll(group, QPalette::Button, card);
        setAll(group, QPalette::ButtonText, ink);
        setAll(group, QPalette::BrightText, pick(Role::onSolidPrimary));
        setAll(group, QPalette::PlaceholderText, disabled ? tertiary : secondary);
        setAll(group, QPalette::Highlight, disabled ? secondary : pick(Role::solidPrimary));
        setAll(group, QPalette::HighlightedText, disabled ? surface : pick(Role::onSolidPrimary));
        setAll(group, QPalette::ToolTipBase, pick(Role::raised));
        setAll(group, QPalette::ToolTipText, text);
        setAll(group, QPalette::Link, ink);
        setAll(group, QPalette::LinkVisited, disabled ? tertiary : secondary);
        // The bevel shades the platform style draws edges and grooves with: steps of the
        // primary level over the surface.
        setAll(group, QPalette::Light, scheme == ColorScheme::dark ? flat(Role::primary, 0.16)
                                                                   : pick(Role::inverse));
        setAll(group, QPalette::Midlight, flat(Role::primary, 0.08));
        setAll(group, QPalette::Mid, flat(Role::primary, 0.20));
        setAll(group, QPalette::Dark, flat(Role::primary, 0.30));
        setAll(group, QPalette::Shadow, flat(Role::primary, 0.45));
        setAll(group, QPalette::NoRole, surface);
    }
    return result;
}

} // namespace pendril::Theme
