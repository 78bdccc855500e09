/*
 * Converts a setting value held in a DefaultsValue variant to and from a JSON object with a type
 * name and a value member, and compares two such values. The type name is picked by the variant's
 * index, so typeNames must follow the order of the alternatives. Reading dispatches on the name
 * and lets StrictJson reject a value of the wrong JSON type.
 */
#include "SettingValue.h"

#include "StrictJson.h"
#include "TextRules.h"

#include <QJsonArray>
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
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const QString& x, const QString& y) { return TextRules::canonicallyEqual(x, y); });
}

} // namespace

SettingValue::SettingValue(DefaultsValue value)
    : m_value(std::move(value))
{
}

// Lifts a stored value, if there is one, into a SettingValue; none stays none.
std::optional<SettingValue>
SettingValue::fromDefaultsValue(const std::optional<DefaultsValue>& stored)
{
    if (!stored) {
        return std::nullopt;
    }
    return SettingValue(*stored);
}

QJsonObject SettingValue::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("type"), typeNames[m_value.index()]);
    const QJsonValue payload = std::visit(
        [](const auto& value) -> QJsonValue {
            using Kind = std::decay_t<decltype(value)>;
            // Only a double can fail here: a non-finite number throws JsonError. A string list
            // becomes an array of strings, and the other kinds convert directly.
            if constexpr (std::is_same_v<Kind, double>) {
                return StrictJson::fromDouble(value, what + QStringLiteral(" \"value\""));
            } else if constexpr (std::is_same_v<Kind, QStringList>) {
                return QJsonArray::fromStringList(value);
            } else {
                return QJsonValue(value);
            }
        },
        m_value);
    object.insert(QLatin1StringView("value"), payload);
    return object;
}

SettingValue SettingValue::fromJson(const QJsonValue& json)
{
    const StrictJson::ObjectReader reader(json, what);
    const QString type = reader.string(QLatin1StringView("type"));
    const QLatin1StringView key("value");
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
    // Every list item must be a string; a single item of another type fails the whole value.
    if (type == typeNames[4]) {
        const QJsonArray array = reader.array(key);
        QStringList texts;
        texts.reserve(array.size());
        for (const QJsonValue& element : array) {
            texts.append(StrictJson::toString(element, what + QStringLiteral(" \"value\" item")));
        }
        return SettingValue(texts);
    }
    // A type name outside typeNames is an error, not a default value.
    throw JsonError(QStringLiteral("Unknown setting type ") + type);
}

bool operator==(const SettingValue& a, const SettingValue& b)
{
    // Different alternatives are never equal, so an int 1 and a double 1.0 differ.
    if (a.m_value.index() != b.m_value.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& value) {
            using Kind = std::decay_t<decltype(value)>;
            const Kind& other = std::get<Kind>(b.m_value);
            // Texts, alone or in lists, compare under canonical equivalence. Lists must also have
            // the same length, which the four-iterator std::equal checks.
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
