/*
 * Turns the timer's inputs into the dial state and image, the clock text and the screen reader's
 * label for the tray item.
 */
#include "MenuBarLabel.h"

#include "core/time/TimeFormat.h"

#include <algorithm>
#include <cmath>

namespace pendril::MenuBarLabel {

namespace {

DialGlyph::State dialState(const Inputs& inputs)
{
    using Status = Inputs::Status;
    if (inputs.status == Status::idle) {
        // Idle shows the full dial.
        return {1, DialGlyph::Style::idle, inputs.drifting};
    }
    // Half of a 1500-second phase left, 750 seconds, gives 0.5; a zero duration gives 0, and NaN
    // becomes 0 before clamping to 0–1.
    const double left = inputs.duration > 0 ? inputs.remaining / inputs.duration : 0;
    const double fraction = std::isnan(left) ? 0 : std::clamp(left, 0.0, 1.0);
    DialGlyph::Style style = DialGlyph::Style::running;
    // Paused takes precedence over the break style.
    if (inputs.status == Status::paused) {
        style = DialGlyph::Style::paused;
    } else if (isBreak(inputs.phase)) {
        style = DialGlyph::Style::onBreak;
    }
    return {fraction, style, inputs.drifting};
}

} // namespace

Content content(const Inputs& inputs, DialGlyph& glyph)
{
    const QImage image = glyph.image(dialState(inputs));
    if (inputs.status == Inputs::Status::idle) {
        return {image, std::nullopt};
    }
    const QString clock = TimeFormat::clock(inputs.remaining);
    switch (inputs.display) {
    case MenuBarDisplay::iconAndTime:
        return {image, clock};
    case MenuBarDisplay::iconOnly:
        return {image, std::nullopt};
    case MenuBarDisplay::timeOnly:
        return {std::nullopt, clock};
    }
    // Reached only for a display value outside the three cases.
    return {image, std::nullopt};
}

QString accessibilityLabel(const Inputs& inputs)
{
    if (inputs.status == Inputs::Status::idle) {
        return QStringLiteral("Pendril");
    }
    // Any status that is not running, here only paused, reads as paused.
    const QString state = inputs.status == Inputs::Status::running ? QStringLiteral(" remaining")
                                                                   : QStringLiteral(" paused");
    return QStringLiteral("Pendril, ") + title(inputs.phase) + QStringLiteral(", ") +
           TimeFormat::clock(inputs.remaining) + state;
}

} // namespace pendril::MenuBarLabel
