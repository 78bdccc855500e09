/*
 * Test helpers that build JSON text. withMember parses an object into a byte-ordered map, sets or
 * erases one key and writes the map back out through the writer. arrayOf parses each element text
 * and writes the elements as one array.
 */
#include "JsonEdit.h"

#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

#include <map>
#include <string>

namespace pendril::test {

QByteArray withMember(const QByteArray& object, std::string_view key,
                      std::optional<std::string_view> value)
{
    // Ordered by bytes, the order the writer requires.
    std::map<std::string, JsonValue> members;
    for (const JsonValue::Member& member : JsonValue::parse(object).members()) {
        // A key that appears twice in the input keeps its last value, since each assignment
        // overwrites the one before.
        members[std::string(member.key.data(), static_cast<std::size_t>(member.key.size()))] =
            member.value;
    }
    if (value) {
        members[std::string(key)] =
            JsonValue::parse(QByteArray(value->data(), static_cast<qsizetype>(value->size())));
    } else {
        // Erasing a key the object lacks leaves the map unchanged.
        members.erase(std::string(key));
    }
    JsonWriter json;
    json.beginObject();
    for (const auto& [name, member] : members) {
        json.member(name, member);
    }
    json.endObject();
    return json.finish();
}

QByteArray arrayOf(std::initializer_list<QByteArray> elements)
{
    JsonWriter json;
    json.beginArray();
    for (const QByteArray& element : elements) {
        json.value(JsonValue::parse(element));
    }
    json.endArray();
    return json.finish();
}

} // namespace pendril::test
