/*
 * Stores many app-usage entries compactly: each (id, name) pair is kept once under a number, and
 * each entry appends its seconds and its pair's number. addPair hands out the numbers and addEntry
 * records them, in two-byte slots at first and in four-byte slots once the 65,536th pair arrives.
 * trim releases spare capacity when filling ends.
 */
#include "core/records/AppUsagePool.h"

#include <limits>
#include <stdexcept>

namespace pendril {

std::size_t AppUsagePool::addPair(QString bundleID, QString name)
{
    // The check runs before the push. With 65,536 pairs already held, the new pair gets number
    // 65,536, which two bytes cannot hold. So every number already stored is copied into four-byte
    // slots, and the two-byte vector is emptied.
    if (m_pairs.size() == narrowPairs && !m_wide) {
        // Hostile files aside, never: the numbers move to four bytes each.
        m_wide = true;
        m_widePairOf.assign(m_pairOf.begin(), m_pairOf.end());
        m_pairOf = {};
    }
    // The new pair's number is the current size, so a size past the four-byte maximum could not be
    // stored in an entry.
    if (m_pairs.size() > std::numeric_limits<quint32>::max()) {
        throw std::length_error("AppUsagePool: too many pairs");
    }
    m_pairs.push_back({std::move(bundleID), std::move(name)});
    return m_pairs.size() - 1;
}

void AppUsagePool::addEntry(std::size_t pair, double seconds)
{
    Q_ASSERT(pair < m_pairs.size());
    m_seconds.push_back(seconds);
    if (m_wide) {
        m_widePairOf.push_back(static_cast<quint32>(pair));
    } else {
        m_pairOf.push_back(static_cast<quint16>(pair));
    }
}

void AppUsagePool::trim()
{
    m_pairs.shrink_to_fit();
    m_seconds.shrink_to_fit();
    m_pairOf.shrink_to_fit();
    m_widePairOf.shrink_to_fit();
}

} // namespace pendril
