/*
 * Holds an app-usage list as a run of entries in a shared AppUsagePool, and reads each entry's
 * texts through its pair. A list built from AppUsage values gets a pool of its own. The run
 * constructor checks the run against its pool. Equality compares seconds first, then texts under
 * canonical equivalence, and skips the text comparison when both entries share a pool and a pair.
 */
#include "core/records/AppUsageList.h"

#include "core/json/JsonWriter.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pendril {

namespace {

// A list of a handful of apps: its pairs are looked for one by one, and only among the first few,
// so that a long list costs no more than a pair an entry.
constexpr std::size_t searchedPairs = 16;

QExplicitlySharedDataPointer<const AppUsagePool> poolOf(const auto& entries)
{
    QExplicitlySharedDataPointer<AppUsagePool> pool(new AppUsagePool);
    for (const AppUsage& usage : entries) {
        // Pairs past the first 16 are never matched. In a list of 20 distinct apps, each entry
        // naming the 17th or a later one adds a new pair, even as a repeat.
        const std::size_t searched = std::min(pool->pairCount(), searchedPairs);
        std::size_t pair = 0;
        while (pair < searched && (pool->pair(pair).bundleID != usage.bundleID ||
                                   pool->pair(pair).name != usage.name)) {
            ++pair;
        }
        if (pair == searched) {
            pair = pool->addPair(usage.bundleID, usage.name);
        }
        pool->addEntry(pair, usage.seconds);
    }
    // The pool is complete here, so its spare room is given back at once.
    pool->trim();
    return QExplicitlySharedDataPointer<const AppUsagePool>(pool.data());
}

} // namespace

AppUsageList::AppUsageList(const QList<AppUsage>& entries)
    : AppUsageList(poolOf(entries), 0, static_cast<std::size_t>(entries.size()))
{
}

AppUsageList::AppUsageList(std::initializer_list<AppUsage> entries)
    : AppUsageList(poolOf(entries), 0, entries.size())
{
}

AppUsageList::AppUsageList(QExplicitlySharedDataPointer<const AppUsagePool> pool, std::size_t begin,
                           std::size_t count)
    : m_pool(std::move(pool))
    , m_begin(static_cast<quint32>(begin))
    , m_count(static_cast<quint32>(count))
{
    // The checks use the size_t arguments, since the narrowed fields may have wrapped. A begin
    // past 2^32-1, an overflowing begin+count, or a run past the pool's end throws; an empty run
    // needs no pool.
    if (begin > std::numeric_limits<quint32>::max() ||
        count > std::numeric_limits<quint32>::max() - begin ||
        (count > 0 && (!m_pool || begin + count > m_pool->entryCount()))) {
        throw std::out_of_range("AppUsageList: the run lies outside its pool");
    }
}

AppUsage AppUsageList::at(qsizetype index) const
{
    const AppUsagePool::Pair& pair = pairAt(index);
    return AppUsage{pair.bundleID, pair.name, secondsAt(index)};
}

QList<AppUsage> AppUsageList::toList() const
{
    QList<AppUsage> list;
    list.reserve(m_count);
    for (const AppUsage& usage : *this) {
        list.append(usage);
    }
    return list;
}

void AppUsageList::toJson(JsonWriter& json) const
{
    json.beginArray();
    for (qsizetype i = 0; i < size(); ++i) {
        AppUsage::toJson(json, bundleIDAt(i), nameAt(i), secondsAt(i));
    }
    json.endArray();
}

bool operator==(const AppUsageList& a, const AppUsageList& b)
{
    // Sizes are compared first; in the loop, seconds are tested before the costlier texts.
    if (a.m_count != b.m_count) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.secondsAt(i) != b.secondsAt(i)) {
            return false;
        }
        // Within one pool the same pair is the same texts.
        if (a.m_pool == b.m_pool && a.m_pool->pairIndexOf(a.m_begin + std::size_t(i)) ==
                                        b.m_pool->pairIndexOf(b.m_begin + std::size_t(i))) {
            continue;
        }
        // Otherwise texts are compared under Unicode canonical equivalence, so equal texts in
        // different normalization forms still match.
        if (!TextRules::canonicallyEqual(a.bundleIDAt(i), b.bundleIDAt(i)) ||
            !TextRules::canonicallyEqual(a.nameAt(i), b.nameAt(i))) {
            return false;
        }
    }
    return true;
}

bool operator==(const AppUsageList& a, const QList<AppUsage>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace pendril
