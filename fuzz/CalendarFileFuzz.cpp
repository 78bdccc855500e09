// The calendar file reader: any bytes parse or are refused, and expanding what parsed over a
// year stays within its bounds.

#include "FuzzSupport.h"
#include "platform/linux/IcsFile.h"

#include <QDeadlineTimer>
#include <QTimeZone>

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const auto file = IcsFile::parse(fuzz::bytesOf(data, size), {QStringLiteral("me@example.com")},
                                     Calendar(QTimeZone("Europe/Berlin")), &error);
    if (!file) {
        fuzz::require(!error.isEmpty(), "a refusal says why");
        return 0;
    }
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    bool cutShort = false;
    const auto events = file->occurrences(from, from.addYears(1), QDeadlineTimer(2000), &cutShort);
    for (const auto& event : events) {
        fuzz::require(event.start >= from && event.start < from.addYears(1),
                      "occurrences lie in the window");
    }
    return 0;
}
