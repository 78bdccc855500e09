// The lenient read of the session history: every element is kept or skipped, never more; the
// kept ones encode and read back equal and complete.

#include "FuzzSupport.h"
#include "core/json/LossyArray.h"
#include "core/records/FocusSession.h"

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Sessions = LossyArray<FocusSession>;
    Sessions sessions;
    qsizetype count = 0;
    try {
        const JsonValue array = StrictJson::decode(fuzz::bytesOf(data, size));
        sessions = Sessions::fromJson(array, QStringLiteral("the file"));
        count = array.size();
    } catch (const JsonError&) {
        return 0;
    }
    fuzz::require(sessions.elements.size() + sessions.skipped == count,
                  "each element is kept or skipped");
    fuzz::require((sessions.skipped > 0) == !sessions.firstReason.isEmpty(),
                  "a skip comes with its reason");
    QByteArray encoded;
    try {
        encoded = StrictJson::encode(sessions.elements);
    } catch (const JsonError&) {
        // A kept session whose numbers have no JSON form cannot have been read.
        fuzz::require(false, "kept sessions can be written");
    }
    const Sessions again = Sessions::fromJson(StrictJson::decode(encoded), QStringLiteral("again"));
    fuzz::require(again.skipped == 0 && again.elements == sessions.elements,
                  "kept sessions read back equal");
    return 0;
}
