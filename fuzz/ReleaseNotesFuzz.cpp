// The release notes: decoded whole or refused with JsonError; versions and dates of what
// decodes are read as the program reads them.

#include "FuzzSupport.h"
#include "core/json/JsonError.h"
#include "core/records/Changelog.h"

#include <QTimeZone>

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<ChangelogEntry> entries;
    try {
        entries = Changelog::decode(fuzz::bytesOf(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    const Calendar calendar(QTimeZone::utc());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].releaseDate(calendar);
        if (i > 0) {
            fuzz::require(Changelog::compare(entries[i - 1].version, entries[i].version) !=
                              std::strong_ordering::less,
                          "newest version first");
        }
    }
    if (!entries.isEmpty()) {
        Changelog::entries(entries, entries.last().version);
    }
    return 0;
}
