#pragma once

#include "core/records/AppUsage.h"
#include "core/records/AppUsagePool.h"

#include <QExplicitlySharedDataPointer>
#include <QList>

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace pendril {

// The app usage of one focus session: a list of AppUsage values whose entries live in a pool that
// the sessions of a history share, so that a long history keeps each app's id and name once and
// costs a few bytes an entry. A plain value: copies share the pool, which is never changed (so a
// copy may be read on another thread), and changing a session's usage means assigning it a new
// list.
class AppUsageList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AppUsage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = AppUsage;

        const_iterator() = default;
        AppUsage operator*() const { return m_list->at(m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index == b.m_index;
        }

    private:
        friend class AppUsageList;
        const_iterator(const AppUsageList* list, qsizetype index)
            : m_list(list)
            , m_index(index)
        {
        }

        const AppUsageList* m_list = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = AppUsage;

    // Empty.
    AppUsageList() = default;
    // The entries in their order, in a pool of their own.
    AppUsageList(const QList<AppUsage>& entries);
    AppUsageList(std::initializer_list<AppUsage> entries);
    // A run of `count` entries of a pool from `begin`.
    AppUsageList(QExplicitlySharedDataPointer<const AppUsagePool> pool, std::size_t begin,
                 std::size_t count);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // Each requires 0 <= index < size().
    AppUsage at(qsizetype index) const;
    AppUsage operator[](qsizetype index) const { return at(index); }
    AppUsage constFirst() const { return at(0); }
    const QString& bundleIDAt(qsizetype index) const { return pairAt(index).bundleID; }
    const QString& nameAt(qsizetype index) const { return pairAt(index).name; }
    double secondsAt(qsizetype index) const { return m_pool->secondsOf(m_begin + index); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

    QList<AppUsage> toList() const;

    // An array of the entries' objects. Throws JsonError for seconds that are not finite.
    void toJson(JsonWriter& json) const;

    // Entry by entry, by the equality of AppUsage, whatever pools hold them.
    friend bool operator==(const AppUsageList& a, const AppUsageList& b);
    friend bool operator==(const AppUsageList& a, const QList<AppUsage>& b);

private:
    const AppUsagePool::Pair& pairAt(qsizetype index) const
    {
        return m_pool->pairOf(m_begin + static_cast<std::size_t>(index));
    }

    QExplicitlySharedDataPointer<const AppUsagePool> m_pool;
    quint32 m_begin = 0;
    quint32 m_count = 0;
};

} // namespace pendril
