#pragma once

#include <QSharedData>
#include <QString>

#include <cstddef>
#include <vector>

namespace pendril {

// The entries of many app-usage lists, a whole history's when it is read: each (id, name) pair is
// kept once, and an entry costs its seconds and the number of its pair, in two bytes while the
// pool holds no more pairs than that can number. Lists refer to runs of entries by position. A
// pool is filled once, by whoever made it, and is then never changed, so lists on other threads
// may read it while its count goes up and down.
class AppUsagePool : public QSharedData {
public:
    struct Pair {
        QString bundleID;
        QString name;
    };

    std::size_t pairCount() const { return m_pairs.size(); }
    std::size_t entryCount() const { return m_seconds.size(); }

    const Pair& pair(std::size_t index) const { return m_pairs[index]; }
    // The entry at a position: the number of its pair, its pair and its seconds.
    std::size_t pairIndexOf(std::size_t entry) const
    {
        return m_wide ? m_widePairOf[entry] : m_pairOf[entry];
    }
    const Pair& pairOf(std::size_t entry) const { return m_pairs[pairIndexOf(entry)]; }
    double secondsOf(std::size_t entry) const { return m_seconds[entry]; }

    // Filling, before the pool is shared.
    std::size_t addPair(QString bundleID, QString name);
    void addEntry(std::size_t pair, double seconds);
    // Gives back the room that growing left unused.
    void trim();

private:
    static constexpr std::size_t narrowPairs = 65'536;

    std::vector<Pair> m_pairs;
    std::vector<double> m_seconds;
    // The pair of each entry: in two bytes while the pairs fit, in four (and none in two) after.
    std::vector<quint16> m_pairOf;
    std::vector<quint32> m_widePairOf;
    bool m_wide = false;
};

} // namespace pendril
