#pragma once

#include "core/records/AppUsage.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace pendril {

// Adds up, during one focus session, the seconds each app, listed site or absence spent in
// front. Seconds are counted only for open segments, which the owner opens and closes as the
// timer runs and pauses.
class AppUsageRecorder {
public:
    struct FrontItem {
        QString bundleID;
        QString name;
        friend bool operator==(const FrontItem&, const FrontItem&) = default;
    };

    // Starts a new session with empty totals; an open segment is dropped uncounted. The front
    // item becomes (bundleID, name) when an id is given and is kept otherwise; then resume(at).
    void begin(const std::optional<QString>& bundleID, const QString& name, const QDateTime& at);
    // Opens a segment when none is open and a front item is known.
    void resume(const QDateTime& at);
    // A new item came to front: the open segment is counted up to `at`, and a new one opens at
    // `at` only if one was open.
    void activate(const QString& bundleID, const QString& name, const QDateTime& at);
    // Counts the open segment up to `at` and closes it; the totals stay.
    void suspend(const QDateTime& at);
    // Counts the open segment, then hands over the entries of at least one second, most seconds
    // first (ties by name in code-point order), and empties the totals. The front item stays.
    QList<AppUsage> finish(const QDateTime& at);

    bool isRecording() const { return m_segmentStart.has_value(); }
    // The item last reported in front; kept across sessions.
    const std::optional<FrontItem>& frontmost() const { return m_frontmost; }

private:
    void close(const QDateTime& at);

    std::optional<FrontItem> m_frontmost;
    std::optional<QDateTime> m_segmentStart;
    // By usage id in canonical form, so that two forms of one id make one entry; an entry keeps
    // the id and name it was created with.
    std::map<QString, AppUsage> m_totals;
};

} // namespace pendril
