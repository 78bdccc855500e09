#pragma once

#include "core/time/Calendar.h"
#include "platform/CalendarStore.h"
#include "platform/linux/work/CpuDeadline.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pendril {

// The events of one iCalendar file, parsed once, and their occurrences in a time window.
// Files come from other people (invitations), so parsing never fails hard, and parsing and
// expanding a recurrence are bounded in steps and CPU time whatever the file says.
class IcsFile {
public:
    // What expanding one rule may cost, and what one file may give; a rule that would need more
    // is cut short.
    static constexpr int maxStepsPerRule = 10000;
    static constexpr int maxOccurrencesPerRule = 1000;
    static constexpr int maxOccurrencesPerFile = 10000;
    // What working out one time zone definition of the file may cost: every observance repeats
    // at most yearly, and all of them give at most so many changes of offset, found within the
    // allowance (a real zone needs a few milliseconds; the rest is room for a slow, busy
    // machine). A definition that needs more is not used.
    static constexpr int maxZoneChanges = 2000;
    static constexpr std::chrono::milliseconds zoneAllowance{50};

    // What parse() gives; defined below.
    struct Parsed;

    // A user address tells which attendee is the user ("mailto:" and letter case are ignored);
    // `local` is the zone of floating times and all-day dates.
    static Parsed parse(const QByteArray& bytes, const QStringList& userAddresses,
                        const Calendar& local, const CpuDeadline& deadline);

    // The occurrences that start at or after `from` and before `to`, ordered by start (ties in
    // the file's order). Once the deadline has passed, or the file has given its most, no rule
    // is expanded any further, which sets `cutShort`; single events still count.
    QList<CalendarStore::Event> occurrences(const QDateTime& from, const QDateTime& to,
                                            const CpuDeadline& deadline, bool* cutShort) const;

    // The parsed file; defined where it is parsed.
    struct Data;

private:
    explicit IcsFile(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> m_data;
};

struct IcsFile::Parsed {
    // None when the bytes are not an iCalendar document or the deadline came first.
    std::optional<IcsFile> file;
    // Why there is no file.
    QString error;
    // The deadline ended the parse.
    bool cutShort = false;
    // What is read otherwise than the file says (a time zone definition not used), for the
    // log.
    QStringList notes;
};

} // namespace pendril
