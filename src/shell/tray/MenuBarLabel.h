#pragma once

#include "core/records/Phase.h"
#include "settings/SettingsOptions.h"
#include "shell/tray/DialGlyph.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace pendril {

class AppModel;

// What the tray item shows for the timer: the dial, the remaining time or both, and the text a
// screen reader (and the tooltip) gives.
namespace MenuBarLabel {

// What the label reads of the application state.
struct Inputs {
    enum class Status { idle, running, paused };

    Phase phase = Phase::focus;
    Status status = Status::idle;
    double remaining = 0;
    // The current phase's length in seconds.
    double duration = 0;
    MenuBarDisplay display = MenuBarDisplay::iconAndTime;
    // The focus guard reports a drift.
    bool drifting = false;
};

struct Content {
    std::optional<QImage> image;
    std::optional<QString> title;

    // Images are equal only as the same object (the dial's cache hands out one per state), so
    // the comparison is cheap and exact.
    friend bool operator==(const Content& a, const Content& b)
    {
        const bool sameImage = a.image.has_value() == b.image.has_value() &&
                               (!a.image || a.image->cacheKey() == b.image->cacheKey());
        return sameImage && a.title == b.title;
    }
};

// The label's inputs as the model holds them now.
Inputs inputs(AppModel& model);
// The same with the time left as of `at` (a running phase's end less `at`), for a reader
// between two ticks; reads only, so nothing the timer does at a tick happens here.
Inputs inputs(AppModel& model, const QDateTime& at);

// The dial for the inputs: three quarters and no dot while idle; otherwise the share left of the
// phase (all of it for a phase without length) in the style of the phase and status.
DialGlyph::State glyphState(const Inputs& inputs);

// Idle: the dial alone, whatever the setting. Otherwise as the menu-bar display setting says.
// The dial is drawn (or taken from the cache) in every case. `devicePixelRatio` defaults to the
// screen's.
Content content(const Inputs& inputs);
Content content(const Inputs& inputs, qreal devicePixelRatio);
Content content(AppModel& model);

// "Pendril" while idle; else "Pendril, Focus, 24:59 remaining" (or "… paused").
QString accessibilityLabel(const Inputs& inputs);
QString accessibilityLabel(AppModel& model);

// Calls `changed` whenever anything the label reads may have changed: the engine's status,
// phase, time and phase length, the display setting and the drift. A change while paused (when
// no tick comes) is seen too. The connections live as long as `context`.
void watch(AppModel& model, QObject* context, const std::function<void()>& changed);

} // namespace MenuBarLabel
} // namespace pendril
