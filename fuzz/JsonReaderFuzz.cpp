// The JSON reader: any input parses or fails with JsonError; what parses is written in the
// canonical form (inside an array, since a document's top holds a container), which reads back
// to itself. An array read one element at a time gives the same elements, or the same error.

#include "FuzzSupport.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

#include <QList>

#include <optional>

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

// The elements of an array read one at a time, each written; or the error, alone.
QList<QByteArray> elementByElement(const QByteArray& text, bool& isArray)
{
    QList<QByteArray> seen;
    try {
        JsonValue::ArrayReader reader(text);
        isArray = reader.isArray();
        while (const std::optional<JsonValue> element = reader.next()) {
            seen.append(written(*element));
        }
        fuzz::require(!reader.next(), "nothing comes after the end");
    } catch (const JsonError& error) {
        return {error.message().toUtf8()};
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = fuzz::bytesOf(data, size);
    bool isArray = false;
    const QList<QByteArray> streamed = elementByElement(text, isArray);
    JsonValue value;
    try {
        value = JsonValue::parse(text);
    } catch (const JsonError& error) {
        fuzz::require(!isArray || streamed == QList<QByteArray>{error.message().toUtf8()},
                      "an array read element by element fails with the same error");
        return 0;
    }
    fuzz::require(isArray == value.isArray(), "both reads see an array");
    if (isArray) {
        QList<QByteArray> whole;
        for (const JsonValue& element : value.elements()) {
            whole.append(written(element));
        }
        fuzz::require(streamed == whole, "an array read element by element holds the same");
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
