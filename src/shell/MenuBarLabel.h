#pragma once

#include "core/records/Phase.h"
#include "settings/SettingsOptions.h"
#include "shell/DialGlyph.h"

#include <QImage>
#include <QString>

#include <optional>

namespace pendril {

// What the tray item shows for the timer: the dial, the remaining time or both, and the text a
// screen reader (and the tooltip) gives. A stand-in until the timer views bring the real one.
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

// Idle: the dial alone, whatever the setting. Otherwise as the menu-bar display setting says.
Content content(const Inputs& inputs, DialGlyph& glyph);

// "Pendril" while idle; else "Pendril, Focus, 24:59 remaining" (or "… paused").
QString accessibilityLabel(const Inputs& inputs);

} // namespace MenuBarLabel
} // namespace pendril
