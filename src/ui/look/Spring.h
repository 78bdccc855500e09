#pragma once

namespace pendril {

// A damped spring given as the views describe animations: a response (the period of the
// undamped oscillation, in seconds) and a damping fraction (1 = critically damped, less
// overshoots). It moves a value from where it is, with the speed it has, towards a target, by the
// closed-form solution of the spring's equation, so any moment can be evaluated directly.
class Spring {
public:
    // A response of 0 or less (or not a number) lands at once; a negative damping counts as 0.
    Spring(double response, double dampingFraction);

    double response() const { return m_response; }
    double dampingFraction() const { return m_damping; }

    // Position and velocity at `seconds` after a start at `from` with velocity `velocity`
    // (units per second), heading for `to`.
    struct State {
        double value = 0;
        double velocity = 0;
    };
    State at(double seconds, double from, double to, double velocity = 0) const;

    // Whether a run from that start has settled by `seconds`: its distance from the target stays
    // within `tolerance` from then on.
    bool settled(double seconds, double from, double to, double velocity = 0,
                 double tolerance = 0.001) const;

private:
    double m_response;
    double m_damping;
};

} // namespace pendril
