/*
 * Zone and calendar lookups for tests that throw instead of handing back an invalid zone.
 */
#include "TestZones.h"

#include <stdexcept>
#include <string>

namespace pendril::test {

QTimeZone zone(const QByteArray& ianaId)
{
    QTimeZone result(ianaId);
    // An unknown id, or no zone database, leaves the zone invalid.
    if (!result.isValid()) {
        throw std::runtime_error("time zone " + ianaId.toStdString() +
                                 " is not available: is tzdata installed?");
    }
    return result;
}

Calendar calendar(const QByteArray& ianaId)
{
    return Calendar(zone(ianaId));
}

} // namespace pendril::test
