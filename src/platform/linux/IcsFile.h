#pragma once

#include "core/time/Calendar.h"
#include "platform/CalendarStore.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pendril {

// The events of one iCalendar file, parsed once, and their occurrences in a time window.
// Files come from other people (invitations), so parsing never fails hard and expanding a
// recurrence is bounded in steps and time whatever its rule says.
class IcsFile {
public:
    // What expanding may cost; a rule that would need more is cut short.
    static constexpr int maxStepsPerRule = 10000;
    static constexpr int maxOccurrencesPerRule = 1000;

    // None when the bytes are not an iCalendar document; `error` then says why. A user address
    // tells which attendee is the user ("mailto:" and letter case are ignored); `local` is the
    // zone of floating times and all-day dates.
    static std::optional<IcsFile> parse(const QByteArray& bytes, const QStringList& userAddresses,
                                        const Calendar& local, QString* error);

    // The occurrences that start at or after `from` and before `to`, ordered by start (ties in
    // the file's order). Sets `cutShort` when the deadline stopped the expansion.
    QList<CalendarStore::Event> occurrences(const QDateTime& from, const QDateTime& to,
                                            const QDeadlineTimer& deadline, bool* cutShort) const;

    // The parsed file; defined where it is parsed.
    struct Data;

private:
    explicit IcsFile(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> m_data;
};

} // namespace pendril
