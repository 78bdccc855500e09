#pragma once

#include <QDateTime>

#include <optional>

namespace pendril {

// How a focus phase fits before the next calendar event: as planned, shortened to whole minutes
// so that it ends the buffer before the event, or left alone when too little time remains.
class SessionFit {
public:
    enum class Kind { shorten, fits, noRoom };

    // Ten minutes: a phase is never shortened below this.
    static constexpr double minimumSession = 600;

    static SessionFit shorten(double seconds) { return SessionFit(Kind::shorten, seconds); }
    static SessionFit fits() { return SessionFit(Kind::fits, 0); }
    static SessionFit noRoom() { return SessionFit(Kind::noRoom, 0); }

    // The fit of a phase of `duration` seconds starting now. No event, an event that does not
    // start after now, or a moment that is not valid leaves the phase as planned; a negative
    // buffer counts as none.
    static SessionFit evaluate(const QDateTime& now, double duration,
                               const std::optional<QDateTime>& nextEventStart, double buffer);

    Kind kind() const { return m_kind; }
    // The new length for `shorten` (whole minutes, at least minimumSession); 0 otherwise.
    double seconds() const { return m_seconds; }

    friend bool operator==(const SessionFit&, const SessionFit&) = default;

private:
    SessionFit(Kind kind, double seconds)
        : m_kind(kind)
        , m_seconds(seconds)
    {
    }

    Kind m_kind;
    double m_seconds;
};

} // namespace pendril
