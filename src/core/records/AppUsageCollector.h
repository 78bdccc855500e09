#pragma once

#include "core/records/AppUsageList.h"
#include "core/records/AppUsagePool.h"

#include <QByteArrayView>
#include <QExplicitlySharedDataPointer>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pendril {

// Gathers the app-usage lists of the sessions of one read into one pool, which the history they
// make then shares: an (id, name) pair that repeats is kept once. When it goes away, the read is
// over and the pool gives back the room its growing left. Until then it is still filling the pool
// its lists share, so they may go to another thread only after it is gone.
class AppUsageCollector {
public:
    AppUsageCollector();
    ~AppUsageCollector();
    AppUsageCollector(const AppUsageCollector&) = delete;
    AppUsageCollector& operator=(const AppUsageCollector&) = delete;

    // Starts the list of the next session; what an unfinished list gathered is dropped.
    void beginList();
    // Adds an entry to the list being gathered; the texts are valid UTF-8 and must stay where
    // they are until finishList().
    void add(QByteArrayView bundleID, QByteArrayView name, double seconds);
    // The list gathered since beginList(). Only now do its texts join the pool, so that a session
    // that fails halfway leaves nothing in it.
    AppUsageList finishList();

private:
    // Only short texts are looked up, and only so many pairs kept for lookup, so that a hostile
    // file's endless distinct names cost no more than the pairs themselves.
    static constexpr qsizetype maxLookedUpLength = 256;
    static constexpr std::size_t maxLookedUp = 4096;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const
        {
            return std::hash<std::string_view>()(key);
        }
    };

    std::size_t pairOf(QByteArrayView bundleID, QByteArrayView name);
    std::size_t lookedUpPairOf(QByteArrayView bundleID, QByteArrayView name);

    QExplicitlySharedDataPointer<AppUsagePool> m_pool;
    // A pair's lookup key: the id's length, the id and the name.
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m_lookup;
    std::string m_key;
    // The pairs met last, looked at before the table: a history names the same few apps again
    // and again.
    struct Recent {
        std::string bundleID;
        std::string name;
        std::size_t pair = 0;
    };
    std::array<Recent, 8> m_recent;
    std::size_t m_recentCount = 0;
    std::size_t m_nextRecent = 0;
    struct Pending {
        QByteArrayView bundleID;
        QByteArrayView name;
        double seconds = 0;
    };
    // The list being gathered.
    std::vector<Pending> m_pending;
};

} // namespace pendril
