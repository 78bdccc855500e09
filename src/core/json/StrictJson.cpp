/*
 * Reads JSON values under strict type rules: each reader checks a value's JSON type, and for
 * integers, dates and ids its written form, then either returns the value or reports a failure
 * that names it. The file-local read templates do the checking. The public to* functions call them
 * with no read context, so a failure throws JsonError. ObjectReader passes its ReadContext
 * instead, so a failure is noted there and the read returns an empty value. ObjectReader hands
 * names over as callables, so the text naming a value is built only when a failure is worded.
 */
#include "core/json/StrictJson.h"

#include "core/text/IdText.h"
#include "core/text/Utf8Text.h"
#include "core/time/IsoDate.h"

#include <cmath>
#include <type_traits>

namespace pendril {

namespace StrictJson {

namespace {

// Gives the JSON type with its article, for the "found" part of a type error. The object case
// leaves the switch and falls through to the final return.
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
    // Decided at compile time: a QString is returned as it is, while a lambda is called to build
    // the text.
    if constexpr (std::is_invocable_v<What>) {
        return what();
    } else {
        return what;
    }
}

// A failure: thrown without a read context, noted in it otherwise. `message` runs only when the
// text is needed.
template <typename Message> void failWith(ReadContext* context, const Message& message)
{
    // Without a context, the message is built at once and thrown, so the caller's following return
    // is never reached. With one, ReadContext::fail builds the text only for the read's first
    // failure, and the caller goes on with an empty result.
    if (!context) {
        throw JsonError(message());
    }
    context->fail(message);
}

template <typename What>
void wrongType(const JsonValue& value, const What& what, const char* expected, ReadContext* context)
{
    // For example, a `what` of app usage "seconds" holding text gives: app usage "seconds":
    // expected a number, found a string.
    failWith(context, [&] {
        return QStringLiteral("%1: expected %2, found %3")
            .arg(nameOf(what), QLatin1StringView(expected), typeName(value));
    });
}

// The value itself, or null when it is of another type.
template <typename What>
JsonValue readObject(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isObject()) {
        wrongType(value, what, "an object", context);
        // Reached only with a read context; ObjectReader reads this null value as absent.
        return {};
    }
    return value;
}

template <typename What>
JsonValue readArray(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isArray()) {
        wrongType(value, what, "an array", context);
        return {};
    }
    return value;
}

template <typename What>
QString readString(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isString()) {
        wrongType(value, what, "a string", context);
        return {};
    }
    return value.string();
}

template <typename What>
bool readBool(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isBool()) {
        wrongType(value, what, "true or false", context);
        return false;
    }
    return value.boolean();
}

template <typename What>
double readDouble(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isNumber()) {
        wrongType(value, what, "a number", context);
        return 0;
    }
    return value.number();
}

template <typename What>
qint64 readInteger(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    if (!value.isNumber()) {
        wrongType(value, what, "a whole number", context);
        return 0;
    }
    // An integer the parser kept exactly is returned unchanged; only a number written as a double
    // needs the checks below.
    if (value.holdsInteger()) {
        return value.integer();
    }
    // Written as a double: whole, and below 2^63 (the first double past the range) and at or
    // above -2^63.
    const double number = value.number();
    // 2^63 is exact as a double while the largest qint64 is not, so the upper bound uses >=. For
    // example, 1e3 passes as 1000, 2.5 fails the trunc test, 1e19 fails the upper bound, and -2^63
    // itself is accepted.
    constexpr double limit = 9'223'372'036'854'775'808.0;
    if (std::trunc(number) != number || number < -limit || number >= limit) {
        failWith(context, [&] {
            return QStringLiteral("%1: %2 is not a whole number within the 64-bit range")
                .arg(nameOf(what))
                .arg(number);
        });
        return 0;
    }
    // The checks above make this conversion exact and in range.
    return static_cast<qint64>(number);
}

// A string in one written form; `form` names the form in the error.
template <typename What, typename Parse>
auto readParsed(const JsonValue& value, const What& what, Parse parse, const char* form,
                ReadContext* context) -> std::remove_cvref_t<decltype(*parse(QByteArrayView()))>
{
    if (!value.isString()) {
        wrongType(value, what, "a string", context);
        return {};
    }
    // The parse result is tested and dereferenced, and its element type sets readParsed's return
    // type; an empty result means the text did not match the form.
    const auto parsed = parse(value.utf8());
    if (!parsed) {
        // For example: created: "14/03/2025" is not a date of the form 2025-03-14T09:30:05Z.
        failWith(context, [&] {
            return QStringLiteral("%1: \"%2\" is not %3")
                .arg(nameOf(what), value.string(), QLatin1StringView(form));
        });
        return {};
    }
    return *parsed;
}

template <typename What>
QDateTime readDate(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    return readParsed(
        value, what, [](QByteArrayView text) { return IsoDate::parse(text); },
        "a date of the form 2025-03-14T09:30:05Z", context);
}

template <typename What>
QUuid readId(const JsonValue& value, const What& what, ReadContext* context = nullptr)
{
    return readParsed(
        value, what, [](QByteArrayView text) { return IdText::parse(text); }, "an id", context);
}

} // namespace

// The public readers pass no read context, so any failure throws JsonError, and a returned value
// has always passed its check.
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
    // A top-level scalar such as 42 or "x" is refused here with JsonError.
    if (!document.isArray() && !document.isObject()) {
        throw JsonError(QStringLiteral("the document holds neither an object nor an array"));
    }
    return document;
}

// If the value is not an object, m_object stays null (or the constructor throws, without a
// context). Every later lookup then returns empty.
ObjectReader::ObjectReader(const JsonValue& value, const QString& what, ReadContext* context)
    : m_object(readObject(value, what, context))
    , m_what(what)
    , m_context(context)
{
}

bool ObjectReader::has(std::string_view key) const
{
    if (!m_object.isObject()) {
        return false;
    }
    // findIndex gives 0 for an absent key; a member whose value is null counts as absent as well.
    const quint32 index = m_object.findIndex(key);
    return index != 0 && !m_object.borrow(index).isNull();
}

QString ObjectReader::name(std::string_view key) const
{
    // For m_what app usage and key seconds this gives: app usage "seconds".
    return m_what + QStringLiteral(" \"") +
           utf8Text(QByteArrayView(key.data(), static_cast<qsizetype>(key.size()))) + u'"';
}

JsonValue ObjectReader::member(std::string_view key) const
{
    // Once the record has failed, nothing more is looked up or worded.
    if (failed() || !m_object.isObject()) {
        return {};
    }
    const quint32 index = m_object.findIndex(key);
    JsonValue found = m_object.borrow(index);
    // Absent and null are one case, reported as missing. The null returned tells the typed getters
    // below that the failure has already been reported.
    if (index == 0 || found.isNull()) {
        fail([&] { return QStringLiteral("%1 is missing").arg(name(key)); });
        return {};
    }
    return found;
}

JsonValue ObjectReader::value(std::string_view key) const
{
    // A failure or absence was already reported by member(); its null passes straight through.
    const JsonValue found = member(key);
    if (found.isNull()) {
        return {};
    }
    // Owning, unlike the borrowed member, since it may outlive the reader.
    return JsonValue(m_object.m_document, found.m_index);
}

// A missing member (null) has been reported already.
QString ObjectReader::string(std::string_view key) const
{
    const JsonValue found = member(key);
    // Only a present member is type-checked, and the name lambda builds the key's text only if
    // that check fails.
    return found.isNull() ? QString()
                          : readString(
                                found, [&] { return name(key); }, m_context);
}

QByteArrayView ObjectReader::utf8String(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return {};
    }
    // Checks the type here rather than through readString, since it returns a view into the
    // document's UTF-8 instead of a QString.
    if (!found.isString()) {
        wrongType(
            found, [&] { return name(key); }, "a string", m_context);
        return {};
    }
    return found.utf8();
}

bool ObjectReader::boolean(std::string_view key) const
{
    const JsonValue found = member(key);
    // The && yields false for a missing member without reading it.
    return !found.isNull() && readBool(
                                  found, [&] { return name(key); }, m_context);
}

double ObjectReader::number(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? 0
                          : readDouble(
                                found, [&] { return name(key); }, m_context);
}

qint64 ObjectReader::integer(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? 0
                          : readInteger(
                                found, [&] { return name(key); }, m_context);
}

QDateTime ObjectReader::date(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? QDateTime()
                          : readDate(
                                found, [&] { return name(key); }, m_context);
}

QUuid ObjectReader::id(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? QUuid()
                          : readId(
                                found, [&] { return name(key); }, m_context);
}

JsonValue ObjectReader::array(std::string_view key) const
{
    // Uses value() rather than member(), so the returned array owns its document and stays valid
    // after the reader is gone.
    const JsonValue found = value(key);
    return found.isNull() ? found
                          : readArray(
                                found, [&] { return name(key); }, m_context);
}

JsonValue ObjectReader::object(std::string_view key) const
{
    const JsonValue found = value(key);
    return found.isNull() ? found
                          : readObject(
                                found, [&] { return name(key); }, m_context);
}

} // namespace StrictJson
} // namespace pendril
