/*
 * Builds AppUsageLists whose entries share one growing pool. add() only records views;
 * finishList() turns them into pool entries. Each (id, name) pair is looked for first in a ring of
 * the eight pairs met last, then in a bounded hash table, and a new pair is added only when both
 * miss.
 */
#include "core/records/AppUsageCollector.h"

#include "core/text/Utf8Text.h"

#include <algorithm>

namespace pendril {

AppUsageCollector::AppUsageCollector()
    : m_pool(new AppUsagePool)
{
}

AppUsageCollector::~AppUsageCollector()
{
    // Lists already handed out share this pool, so trimming waits until no more entries can be
    // added.
    m_pool->trim();
}

void AppUsageCollector::beginList()
{
    m_pending.clear();
}

std::size_t AppUsageCollector::pairOf(QByteArrayView bundleID, QByteArrayView name)
{
    const auto same = [](const std::string& kept, QByteArrayView text) {
        return kept.size() == std::size_t(text.size()) &&
               std::equal(kept.begin(), kept.end(), text.begin());
    };
    // A linear scan of at most eight pairs, compared byte for byte.
    for (std::size_t i = 0; i < m_recentCount; ++i) {
        if (same(m_recent[i].bundleID, bundleID) && same(m_recent[i].name, name)) {
            return m_recent[i].pair;
        }
    }
    const std::size_t pair = lookedUpPairOf(bundleID, name);
    // Long texts stay out of the ring too, so no slot holds strings longer than 256 bytes.
    if (bundleID.size() <= maxLookedUpLength && name.size() <= maxLookedUpLength) {
        Recent& recent = m_recent[m_nextRecent];
        recent.bundleID.assign(bundleID.data(), std::size_t(bundleID.size()));
        recent.name.assign(name.data(), std::size_t(name.size()));
        recent.pair = pair;
        // The ring overwrites its oldest slot: after slots 0 to 7 are filled, the ninth new pair
        // goes into slot 0.
        m_nextRecent = (m_nextRecent + 1) % m_recent.size();
        m_recentCount = std::min(m_recentCount + 1, m_recent.size());
    }
    return pair;
}

std::size_t AppUsageCollector::lookedUpPairOf(QByteArrayView bundleID, QByteArrayView name)
{
    const bool lookUp = bundleID.size() <= maxLookedUpLength && name.size() <= maxLookedUpLength;
    if (lookUp) {
        const auto idLength = static_cast<quint32>(bundleID.size());
        // The id's length keeps ("ab","c") and ("a","bc") apart: both join to abc, but their keys
        // start with 2 and 1.
        m_key.assign(reinterpret_cast<const char*>(&idLength), sizeof idLength);
        m_key.append(bundleID.data(), static_cast<std::size_t>(bundleID.size()));
        m_key.append(name.data(), static_cast<std::size_t>(name.size()));
        // The transparent Hash and std::equal_to<> let the string_view be looked up without
        // building a std::string.
        if (const auto found = m_lookup.find(std::string_view(m_key)); found != m_lookup.end()) {
            return found->second;
        }
    }
    const std::size_t pair = m_pool->addPair(utf8Text(bundleID), utf8Text(name));
    // Once 4096 pairs are in the table, new pairs still join the pool but cannot be found here, so
    // a repeat that also misses the ring adds another pair.
    if (lookUp && m_lookup.size() < maxLookedUp) {
        m_lookup.emplace(m_key, pair);
    }
    return pair;
}

void AppUsageCollector::add(QByteArrayView bundleID, QByteArrayView name, double seconds)
{
    m_pending.push_back({bundleID, name, seconds});
}

AppUsageList AppUsageCollector::finishList()
{
    // The new list's run starts at the pool's current entry count and covers the entries appended
    // below.
    const std::size_t begin = m_pool->entryCount();
    for (const Pending& entry : m_pending) {
        m_pool->addEntry(pairOf(entry.bundleID, entry.name), entry.seconds);
    }
    const std::size_t count = m_pending.size();
    m_pending.clear();
    return AppUsageList(QExplicitlySharedDataPointer<const AppUsagePool>(m_pool.data()), begin,
                        count);
}

} // namespace pendril
