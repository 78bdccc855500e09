/*
 * Adds up how long each frontmost app stayed in front. Time is measured in segments: one opens
 * when there is a frontmost app and none is running, and each app switch, suspension or finish
 * closes it. Closing adds the segment's length to a total keyed by the canonical bundle id. finish
 * returns the totals of at least one second, longest first, and empties the recorder for the next
 * begin.
 */
#include "core/stats/AppUsageRecorder.h"

#include "core/text/TextRules.h"

#include <algorithm>
#include <vector>

namespace pendril {

void AppUsageRecorder::begin(const std::optional<QString>& bundleID, const QString& name,
                             const QDateTime& at)
{
    m_totals.clear();
    // A segment still running is dropped without being counted.
    m_segmentStart.reset();
    // Without a bundle id, the previous frontmost app is kept, and timing starts only if there is
    // one.
    if (bundleID) {
        m_frontmost = FrontItem{*bundleID, name};
    }
    resume(at);
}

void AppUsageRecorder::resume(const QDateTime& at)
{
    if (!m_segmentStart && m_frontmost) {
        m_segmentStart = at;
    }
}

void AppUsageRecorder::activate(const QString& bundleID, const QString& name, const QDateTime& at)
{
    const bool wasRecording = isRecording();
    close(at);
    m_frontmost = FrontItem{bundleID, name};
    // The new app's segment opens only if isRecording() held before the switch, so switching apps
    // while suspended does not start timing.
    if (wasRecording) {
        m_segmentStart = at;
    }
}

void AppUsageRecorder::suspend(const QDateTime& at)
{
    close(at);
}

QList<AppUsage> AppUsageRecorder::finish(const QDateTime& at)
{
    close(at);
    struct Entry {
        AppUsage usage;
        QString sortName;
    };
    std::vector<Entry> entries;
    for (auto& [id, usage] : m_totals) {
        // Totals under one second are left out.
        if (usage.seconds >= 1.0) {
            QString sortName = TextRules::canonical(usage.name);
            entries.push_back({std::move(usage), std::move(sortName)});
        }
    }
    m_totals.clear();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.usage.seconds != b.usage.seconds) {
            return a.usage.seconds > b.usage.seconds;
        }
        // Equal times are ordered by the code points of the canonical names, so ties always come
        // out in the same order.
        return TextRules::codePointLess(a.sortName, b.sortName);
    });
    QList<AppUsage> list;
    list.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries) {
        list.append(std::move(entry.usage));
    }
    return list;
}

void AppUsageRecorder::close(const QDateTime& at)
{
    if (!m_segmentStart) {
        return;
    }
    if (m_frontmost) {
        // A clock that went back counts nothing.
        const double elapsed = std::max(0.0, double(m_segmentStart->msecsTo(at)) / 1000.0);
        // Keying by the canonical id merges ids that differ only in Unicode form. The name kept is
        // the one stored when the key was first seen.
        const QString key = TextRules::canonical(m_frontmost->bundleID);
        auto entry = m_totals.find(key);
        if (entry == m_totals.end()) {
            entry =
                m_totals.emplace(key, AppUsage{m_frontmost->bundleID, m_frontmost->name, 0}).first;
        }
        entry->second.seconds += elapsed;
    }
    m_segmentStart.reset();
}

} // namespace pendril
