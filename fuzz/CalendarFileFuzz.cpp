// The calendar file reader: any bytes parse or are refused, and expanding what parsed over a
// year stays within its bounds. Each input gets a small CPU budget, as a calendar search gives
// each file its share, so that no input runs long and the fuzzer goes deep in its time.

#include "FuzzSupport.h"
#include "platform/linux/CpuDeadline.h"
#include "platform/linux/IcsFile.h"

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
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    bool cutShort = false;
    const auto events = parsed.file->occurrences(from, from.addYears(1), deadline, &cutShort);
    for (const auto& event : events) {
        fuzz::require(event.start >= from && event.start < from.addYears(1),
                      "occurrences lie in the window");
    }
    return 0;
}

} // namespace
