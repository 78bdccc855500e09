// The backup decoder: any input is accepted or refused with a Problem; an accepted document
// encodes and decodes to an equal one.

#include "FuzzSupport.h"
#include "core/json/JsonError.h"
#include "core/storage/PendrilBackup.h"

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog log;
    // Fixed, so that a run repeats.
    const Clock clock = [] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC); };
    PendrilBackup backup;
    try {
        backup = PendrilBackup::decode(fuzz::bytesOf(data, size), clock);
    } catch (const PendrilBackup::Problem&) {
        return 0;
    }
    QByteArray encoded;
    try {
        encoded = backup.encoded();
    } catch (const JsonError&) {
        fuzz::require(false, "an accepted backup can be encoded");
    }
    try {
        fuzz::require(PendrilBackup::decode(encoded, clock) == backup,
                      "an accepted backup decodes equal after encoding");
    } catch (const PendrilBackup::Problem&) {
        fuzz::require(false, "an encoded backup is accepted");
    }
    backup.summary();
    return 0;
}
