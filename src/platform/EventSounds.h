#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace pendril {

// The desktop's event sounds, named as the sound theme names them ("complete", "bell"...), so
// the user's sound theme decides what is heard.
class EventSounds {
public:
    virtual ~EventSounds() = default;

    // Starts the sound without waiting for it; returns why it could not, or none.
    virtual std::optional<QString> play(const QString& eventID) = 0;

protected:
    EventSounds() = default;
    EventSounds(const EventSounds&) = default;
    EventSounds& operator=(const EventSounds&) = default;
};

// The session's sound server, through the desktop's event-sound library.
std::unique_ptr<EventSounds> makeSystemEventSounds();

} // namespace pendril
