#pragma once

#include "core/records/Changelog.h"
#include "core/time/Calendar.h"

#include <QList>
#include <QLocale>
#include <QScrollArea>

namespace pendril {

// The What's New pane: every release of the notes it is given, in the given order (newest
// first), each with its date, its version pill and its non-empty lists under NEW, IMPROVED and
// FIXED. With no notes it says so.
class WhatsNewView : public QScrollArea {
    Q_OBJECT

public:
    static inline const QString emptyText =
        QStringLiteral("Release notes aren't available in this build.");

    WhatsNewView(QList<ChangelogEntry> entries, const QLocale& locale, const Calendar& calendar,
                 QWidget* parent = nullptr);

    // A release's date as shown: the long local date without the weekday, or the notes' own
    // text when it names no real day.
    static QString dateText(const ChangelogEntry& entry, const QLocale& locale,
                            const Calendar& calendar);

    // The list groups an entry shows, in order: ("New", items), ("Improved", ...), ("Fixed",
    // ...), leaving out empty ones.
    static QList<std::pair<QString, QStringList>> groups(const ChangelogEntry& entry);

    const QList<ChangelogEntry>& entries() const { return m_entries; }

private:
    QList<ChangelogEntry> m_entries;
};

} // namespace pendril
