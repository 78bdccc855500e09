#include "core/json/StrictJson.h"

#include "core/text/IdText.h"
#include "core/text/Utf8Text.h"
#include "core/time/IsoDate.h"

#include <cmath>
#include <type_traits>

namespace pendril {

namespace StrictJson {

namespace {

QString typeName(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::null:
        return QStringLiteral("null");
    case JsonValue::Type::boolean:
        return QStringLiteral("a Boolean");
    case JsonValue::Type::number:
        return QStringLiteral("a number");
    case JsonValue::Type::string:
        return QStringLiteral("a string");
    case JsonValue::Type::array:
        return QStringLiteral("an array");
    case JsonValue::Type::object:
        break;
    }
    return QStringLiteral("an object");
}

// `what` is a text, or a callable that makes one; the callable runs only when reading fails, so
// that reading good data builds no names.
template <typename What> QString nameOf(const What& what)
{
    if constexpr (std::is_invocable_v<What>) {
        return what();
    } else {
        return what;
    }
}

template <typename What>
[[noreturn]] void wrongType(const JsonValue& value, const What& what, const char* expected)
{
    throw JsonError(QStringLiteral("%1: expected %2, found %3")
                        .arg(nameOf(what), QLatin1StringView(expected), typeName(value)));
}

template <typename What> const JsonValue& readObject(const JsonValue& value, const What& what)
{
    if (!value.isObject()) {
        wrongType(value, what, "an object");
    }
    return value;
}

template <typename What> const JsonValue& readArray(const JsonValue& value, const What& what)
{
    if (!value.isArray()) {
        wrongType(value, what, "an array");
    }
    return value;
}

template <typename What> QString readString(const JsonValue& value, const What& what)
{
    if (!value.isString()) {
        wrongType(value, what, "a string");
    }
    return value.string();
}

template <typename What> bool readBool(const JsonValue& value, const What& what)
{
    if (!value.isBool()) {
        wrongType(value, what, "true or false");
    }
    return value.boolean();
}

template <typename What> double readDouble(const JsonValue& value, const What& what)
{
    if (!value.isNumber()) {
        wrongType(value, what, "a number");
    }
    return value.number();
}

template <typename What> qint64 readInteger(const JsonValue& value, const What& what)
{
    if (!value.isNumber()) {
        wrongType(value, what, "a whole number");
    }
    if (value.holdsInteger()) {
        return value.integer();
    }
    // Written as a double: whole, and below 2^63 (the first double past the range) and at or
    // above -2^63.
    const double number = value.number();
    constexpr double limit = 9'223'372'036'854'775'808.0;
    if (std::trunc(number) != number || number < -limit || number >= limit) {
        throw JsonError(QStringLiteral("%1: %2 is not a whole number within the 64-bit range")
                            .arg(nameOf(what))
                            .arg(number));
    }
    return static_cast<qint64>(number);
}

// A string in one written form; `form` names the form in the error.
template <typename What, typename Parse>
auto readParsed(const JsonValue& value, const What& what, Parse parse, const char* form)
{
    if (!value.isString()) {
        wrongType(value, what, "a string");
    }
    const auto parsed = parse(value.utf8());
    if (!parsed) {
        throw JsonError(QStringLiteral("%1: \"%2\" is not %3")
                            .arg(nameOf(what), value.string(), QLatin1StringView(form)));
    }
    return *parsed;
}

template <typename What> QDateTime readDate(const JsonValue& value, const What& what)
{
    return readParsed(
        value, what, [](QByteArrayView text) { return IsoDate::parse(text); },
        "a date of the form 2025-03-14T09:30:05Z");
}

template <typename What> QUuid readId(const JsonValue& value, const What& what)
{
    return readParsed(
        value, what, [](QByteArrayView text) { return IdText::parse(text); }, "an id");
}

} // namespace

JsonValue toObject(const JsonValue& value, const QString& what)
{
    return readObject(value, what);
}

JsonValue toArray(const JsonValue& value, const QString& what)
{
    return readArray(value, what);
}

QString toString(const JsonValue& value, const QString& what)
{
    return readString(value, what);
}

bool toBool(const JsonValue& value, const QString& what)
{
    return readBool(value, what);
}

double toDouble(const JsonValue& value, const QString& what)
{
    return readDouble(value, what);
}

qint64 toInteger(const JsonValue& value, const QString& what)
{
    return readInteger(value, what);
}

QDateTime toDate(const JsonValue& value, const QString& what)
{
    return readDate(value, what);
}

QUuid toId(const JsonValue& value, const QString& what)
{
    return readId(value, what);
}

JsonValue decode(const QByteArray& bytes)
{
    JsonValue document = JsonValue::parse(bytes);
    if (!document.isArray() && !document.isObject()) {
        throw JsonError(QStringLiteral("the document holds neither an object nor an array"));
    }
    return document;
}

ObjectReader::ObjectReader(const JsonValue& value, const QString& what)
    : m_object(toObject(value, what))
    , m_what(what)
{
}

bool ObjectReader::has(std::string_view key) const
{
    const quint32 index = m_object.findIndex(key);
    return index != 0 && !m_object.borrow(index).isNull();
}

QString ObjectReader::name(std::string_view key) const
{
    return m_what + QStringLiteral(" \"") +
           utf8Text(QByteArrayView(key.data(), static_cast<qsizetype>(key.size()))) + u'"';
}

JsonValue ObjectReader::member(std::string_view key) const
{
    const quint32 index = m_object.findIndex(key);
    JsonValue found = m_object.borrow(index);
    if (index == 0 || found.isNull()) {
        throw JsonError(QStringLiteral("%1 is missing").arg(name(key)));
    }
    return found;
}

JsonValue ObjectReader::value(std::string_view key) const
{
    // Owning, unlike the borrowed member, since it may outlive the reader.
    return JsonValue(m_object.m_document, member(key).m_index);
}

QString ObjectReader::string(std::string_view key) const
{
    return readString(member(key), [&] { return name(key); });
}

bool ObjectReader::boolean(std::string_view key) const
{
    return readBool(member(key), [&] { return name(key); });
}

double ObjectReader::number(std::string_view key) const
{
    return readDouble(member(key), [&] { return name(key); });
}

qint64 ObjectReader::integer(std::string_view key) const
{
    return readInteger(member(key), [&] { return name(key); });
}

QDateTime ObjectReader::date(std::string_view key) const
{
    return readDate(member(key), [&] { return name(key); });
}

QUuid ObjectReader::id(std::string_view key) const
{
    return readId(member(key), [&] { return name(key); });
}

JsonValue ObjectReader::array(std::string_view key) const
{
    return readArray(value(key), [&] { return name(key); });
}

JsonValue ObjectReader::object(std::string_view key) const
{
    return readObject(value(key), [&] { return name(key); });
}

} // namespace StrictJson
} // namespace pendril
