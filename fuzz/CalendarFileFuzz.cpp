// The calendar file reader: any bytes parse or are refused, and expanding what parsed over three
// hours stays within its bounds. Each input gets a small CPU budget, as a calendar search gives
// each file its share, so that no input runs long and the fuzzer goes deep in its time.

#include "FuzzSupport.h"
#include "platform/linux/calendar/IcsFile.h"
#include "platform/linux/work/CpuDeadline.h"

#include <QTimeZone>

#include <chrono>
#include <libical/ical.h>

using namespace pendril;

namespace {

int run(const std::uint8_t* data, std::size_t size);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int result = run(data, size);
    // The library keeps short-lived texts in a ring that it frees only when it wraps around; an
    // input that leaves some there looks like a leak, and each such input would cost a scan of
    // the whole heap.
    icalmemory_free_ring();
    return result;
}

namespace {

int run(const std::uint8_t* data, std::size_t size)
{
    // Reading the zone takes longer than most inputs.
    static const Calendar berlin(QTimeZone("Europe/Berlin"));
    const CpuDeadline deadline(std::chrono::milliseconds(2));
    const IcsFile::Parsed parsed = IcsFile::parse(
        fuzz::bytesOf(data, size), {QStringLiteral("me@example.com")}, berlin, deadline);
    if (!parsed.file) {
        fuzz::require(!parsed.error.isEmpty(), "a refusal says why");
        return 0;
    }
    // Three hours, as a refresh searches: the library hunts for a rule's next match one unit of
    // its frequency at a time up to the end of the window, in one call that no budget can cut,
    // so a year of seconds would hold one input for half a minute.
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addSecs(3 * 3600);
    bool cutShort = false;
    const auto events = parsed.file->occurrences(from, to, deadline, &cutShort);
    for (const auto& event : events) {
        fuzz::require(event.start >= from && event.start < to, "occurrences lie in the window");
    }
    return 0;
}

} // namespace
