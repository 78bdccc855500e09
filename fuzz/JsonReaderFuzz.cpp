// The JSON reader: any input parses or fails with JsonError; what parses is written in the
// canonical form (inside an array, since a document's top holds a container), which reads back
// to itself.

#include "FuzzSupport.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

using namespace pendril;

namespace {

QByteArray written(const JsonValue& value)
{
    JsonWriter json;
    json.beginArray();
    json.value(value);
    json.endArray();
    return json.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    JsonValue value;
    try {
        value = JsonValue::parse(fuzz::bytesOf(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    QByteArray once;
    try {
        once = written(value);
    } catch (const JsonError&) {
        // A number the writer cannot carry (none should parse), or text it refuses.
        fuzz::require(false, "a parsed value can be written");
    }
    JsonValue again;
    try {
        again = JsonValue::parse(once);
    } catch (const JsonError&) {
        fuzz::require(false, "written JSON parses");
    }
    fuzz::require(again.isArray() && again.size() == 1, "written JSON holds the one value");
    fuzz::require(written(*again.elements().begin()) == once,
                  "the written form reads back to itself");
    return 0;
}
