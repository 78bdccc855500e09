#include "Spring.h"

#include <cmath>
#include <numbers>

namespace pendril {

Spring::Spring(double response, double dampingFraction)
    : m_response(std::isnan(response) ? 0.0 : response)
    , m_damping(std::isnan(dampingFraction) || dampingFraction < 0 ? 0.0 : dampingFraction)
{
}

Spring::State Spring::at(double seconds, double from, double to, double velocity) const
{
    if (m_response <= 0) {
        return {to, 0};
    }
    if (!(seconds > 0)) {
        return {from, velocity};
    }
    // x(t) = to + d(t), with d'' + 2ζω d' + ω² d = 0, d(0) = from − to, d'(0) = velocity.
    const double omega = 2 * std::numbers::pi / m_response;
    const double zeta = m_damping;
    const double d0 = from - to;
    const double v0 = velocity;
    const double t = seconds;

    double d = 0;
    double v = 0;
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double a = d0;
        const double b = (v0 + zeta * omega * d0) / wd;
        const double decay = std::exp(-zeta * omega * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        d = decay * (a * c + b * s);
        v = decay * ((b * wd - zeta * omega * a) * c - (a * wd + zeta * omega * b) * s);
    } else if (zeta == 1) {
        const double b = v0 + omega * d0;
        const double decay = std::exp(-omega * t);
        d = decay * (d0 + b * t);
        v = decay * (b - omega * (d0 + b * t));
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (v0 - r1 * d0) / (r2 - r1);
        const double c1 = d0 - c2;
        d = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
    return {to + d, v};
}

bool Spring::settled(double seconds, double from, double to, double velocity,
                     double tolerance) const
{
    if (m_response <= 0) {
        return true;
    }
    // Bound the distance from now on by the amplitude of the motion still left: the distance
    // itself plus what the speed can still carry it (speed over the natural frequency).
    const State now = at(seconds, from, to, velocity);
    const double omega = 2 * std::numbers::pi / m_response;
    const double reach = std::abs(now.value - to) + std::abs(now.velocity) / omega;
    return reach <= tolerance;
}

} // namespace pendril
