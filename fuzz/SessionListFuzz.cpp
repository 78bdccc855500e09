// The lenient read of the session history: every element is kept or skipped, never more; the
// kept ones encode and read back equal and complete; reading the text one element at a time
// gives what reading its parsed tree gives, failure included.

#include "FuzzSupport.h"
#include "core/json/LossyArray.h"
#include "core/records/FocusSession.h"

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Sessions = LossyArray<FocusSession>;
    const QByteArray text = fuzz::bytesOf(data, size);
    Sessions streamed;
    bool streamedFailed = false;
    try {
        streamed = Sessions::fromText(text, QStringLiteral("the file"));
    } catch (const JsonError&) {
        streamedFailed = true;
    }
    Sessions sessions;
    qsizetype count = 0;
    try {
        const JsonValue array = StrictJson::decode(text);
        sessions = Sessions::fromJson(array, QStringLiteral("the file"));
        count = array.size();
    } catch (const JsonError&) {
        fuzz::require(streamedFailed, "a text that fails whole fails element by element");
        return 0;
    }
    fuzz::require(!streamedFailed, "a text that reads whole reads element by element");
    fuzz::require(streamed.elements == sessions.elements && streamed.skipped == sessions.skipped &&
                      streamed.firstReason == sessions.firstReason,
                  "both reads keep and skip the same");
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
    const Sessions again = Sessions::fromText(encoded, QStringLiteral("again"));
    fuzz::require(again.skipped == 0 && again.elements == sessions.elements,
                  "kept sessions read back equal");
    return 0;
}
