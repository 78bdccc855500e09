/*
 * Converts a stored setting between its variant form and a JSON object holding a "type" name and a
 * "value", and compares settings. toJson picks the name by the variant's index, so typeNames must
 * list the alternatives in that order. fromJson maps the name back and reads "value" with the
 * matching strict reader. Equality treats texts as equal when they are canonically equal.
 */
#include "core/storage/SettingValue.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace pendril {

namespace {

// The "type" names, in the order of the variant's alternatives.
const std::array<QString, std::variant_size_v<DefaultsValue>> typeNames{
    QStringLiteral("bool"), QStringLiteral("int"), QStringLiteral("double"),
    QStringLiteral("string"), QStringLiteral("strings")};

const QString what = QStringLiteral("setting value");

bool sameTexts(const QStringList& a, const QStringList& b)
{
    // The four-iterator std::equal also returns false for lists of different lengths.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const QString& x, const QString& y) { return TextRules::canonicallyEqual(x, y); });
}

} // namespace

SettingValue::SettingValue(DefaultsValue value)
    : m_value(std::move(value))
{
}

std::optional<SettingValue>
SettingValue::fromDefaultsValue(const std::optional<DefaultsValue>& stored)
{
    // An absent stored value stays absent rather than becoming a SettingValue.
    if (!stored) {
        return std::nullopt;
    }
    return SettingValue(*stored);
}

void SettingValue::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("type", typeNames[m_value.index()]);
    // The lambda is instantiated for each alternative, so each one needs a member overload on
    // JsonWriter.
    std::visit([&json](const auto& value) { json.member("value", value); }, m_value);
    json.endObject();
}

SettingValue SettingValue::fromJson(const JsonValue& json)
{
    const StrictJson::ObjectReader reader(json, what);
    const QString type = reader.string("type");
    const std::string_view key("value");
    // Names are compared exactly, so "Bool" or "boolean" fall through to the final throw.
    if (type == typeNames[0]) {
        return SettingValue(reader.boolean(key));
    }
    if (type == typeNames[1]) {
        return SettingValue(reader.integer(key));
    }
    if (type == typeNames[2]) {
        return SettingValue(reader.number(key));
    }
    if (type == typeNames[3]) {
        return SettingValue(reader.string(key));
    }
    if (type == typeNames[4]) {
        const JsonValue array = reader.array(key);
        QStringList texts;
        texts.reserve(array.size());
        for (const JsonValue& element : array.elements()) {
            // Every element must be a string; a single number in the array fails the whole value.
            texts.append(StrictJson::toString(element, what + QStringLiteral(" \"value\" item")));
        }
        return SettingValue(texts);
    }
    // Thrown as a JsonError, so callers reading JSON handle an unknown type together with their
    // other parse errors.
    throw JsonError(QStringLiteral("Unknown setting type ") + type);
}

bool operator==(const SettingValue& a, const SettingValue& b)
{
    // Different alternatives are unequal, even int 1 and double 1.0. This check also means the
    // std::get below never throws.
    if (a.m_value.index() != b.m_value.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& value) {
            using Kind = std::decay_t<decltype(value)>;
            const Kind& other = std::get<Kind>(b.m_value);
            if constexpr (std::is_same_v<Kind, QString>) {
                return TextRules::canonicallyEqual(value, other);
            } else if constexpr (std::is_same_v<Kind, QStringList>) {
                return sameTexts(value, other);
            } else {
                return value == other;
            }
        },
        a.m_value);
}

} // namespace pendril
