/*
 * Gathers a snapshot of the timer engine, the display setting and the drift state into `Inputs`,
 * then derives everything the tray item shows from that snapshot alone. `glyphState`, `content`
 * and `accessibilityLabel` only read the `Inputs` they are given, so a caller reads the model once
 * and feeds all three. `watch` ties the model's change signals to a callback that is expected to
 * rebuild the snapshot.
 */
#include "MenuBarLabel.h"

#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "core/time/TimeFormat.h"
#include "focus/FocusGuard.h"

#include <algorithm>
#include <cmath>

namespace pendril::MenuBarLabel {

namespace {

// The remaining share for every idle dial, whatever the phase's length.
constexpr double idleRemaining = 0.75;

// A focus guard, when the model has one, decides alone; only without a guard are the focus aids
// asked, and with neither there is no drift.
bool drifting(AppModel& model)
{
    if (const FocusGuard* guard = model.focusGuard()) {
        return guard->driftAppName().has_value();
    }
    const FocusAids* aids = model.focusAids();
    return aids != nullptr && aids->drifting().has_value();
}

} // namespace

Inputs inputs(AppModel& model)
{
    return inputs(model, model.engine().now());
}

Inputs inputs(AppModel& model, const QDateTime& at)
{
    const TimerEngine& engine = model.engine();
    const Inputs::Status status = engine.isRunning()  ? Inputs::Status::running
                                  : engine.isPaused() ? Inputs::Status::paused
                                                      : Inputs::Status::idle;
    // The `&&` keeps an idle timer from ever reporting a drift and skips the drift lookup while
    // idle.
    return {engine.phase(),
            status,
            engine.remaining(at),
            engine.currentDuration(),
            model.settings().menuBarDisplay(),
            status != Inputs::Status::idle && drifting(model)};
}

DialGlyph::State glyphState(const Inputs& inputs)
{
    using Style = DialGlyph::State::Style;
    if (inputs.status == Inputs::Status::idle) {
        return {idleRemaining, Style::idle, false};
    }
    double progress = 0;
    // A length of zero or less leaves progress at 0, so the dial stays full. Example: 300 s left
    // of 1500 s gives 1 - 0.2 = 0.8 progress, so a share of 0.2 remains.
    if (inputs.duration > 0) {
        const double quotient = 1 - inputs.remaining / inputs.duration;
        // More time left than the length would give a negative quotient, clamped to 0; a NaN
        // quotient also becomes 0.
        progress = std::isnan(quotient) ? 0 : std::clamp(quotient, 0.0, 1.0);
    }
    // Paused wins over the phase; a running phase gets the running style only in focus, and any
    // other running phase is drawn as a break.
    Style style = Style::onBreak;
    if (inputs.status == Inputs::Status::paused) {
        style = Style::paused;
    } else if (inputs.phase == Phase::focus) {
        style = Style::running;
    }
    return {1 - progress, style, inputs.drifting};
}

Content content(const Inputs& inputs, qreal devicePixelRatio)
{
    const QString clock = TimeFormat::clock(inputs.remaining);
    const QImage image = DialGlyph::image(glyphState(inputs), devicePixelRatio);
    if (inputs.status == Inputs::Status::idle) {
        return {image, std::nullopt};
    }
    switch (inputs.display) {
    case MenuBarDisplay::iconAndTime:
        return {image, clock};
    case MenuBarDisplay::iconOnly:
        return {image, std::nullopt};
    case MenuBarDisplay::timeOnly:
        return {std::nullopt, clock};
    }
    // Reached only for a display value outside the listed cases: the dial alone.
    return {image, std::nullopt};
}

Content content(const Inputs& inputs)
{
    return content(inputs, DialGlyph::screenRatio());
}

Content content(AppModel& model)
{
    return content(inputs(model));
}

QString accessibilityLabel(const Inputs& inputs)
{
    if (inputs.status == Inputs::Status::idle) {
        return QStringLiteral("Pendril");
    }
    // Idle has already returned, so anything not running here is paused.
    const QString state = inputs.status == Inputs::Status::running ? QStringLiteral(" remaining")
                                                                   : QStringLiteral(" paused");
    return QStringLiteral("Pendril, ") + title(inputs.phase) + QStringLiteral(", ") +
           TimeFormat::clock(inputs.remaining) + state;
}

QString accessibilityLabel(AppModel& model)
{
    return accessibilityLabel(inputs(model));
}

void watch(AppModel& model, QObject* context, const std::function<void()>& changed)
{
    TimerEngine& engine = model.engine();
    for (const auto signal : {&TimerEngine::phaseChanged, &TimerEngine::statusChanged,
                              &TimerEngine::nowChanged, &TimerEngine::plannedDurationChanged}) {
        QObject::connect(&engine, signal, context, changed);
    }
    QObject::connect(&model.settings(), &AppSettings::menuBarDisplayChanged, context, changed);
    if (FocusGuard* guard = model.focusGuard()) {
        QObject::connect(guard, &FocusGuard::driftAppNameChanged, context, changed);
    }
}

} // namespace pendril::MenuBarLabel
