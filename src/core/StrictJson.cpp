/*
 * Implements strict JSON reading and writing. Each reader checks the JSON type first and throws
 * JsonError naming the value, the kind expected and the kind found. The public to* functions and
 * ObjectReader's getters all funnel into the same templates, which take the name either as text or
 * as a callable. ObjectReader first requires an object, then treats a missing or null member as
 * absent. Writers reject non-finite numbers and dates outside the writable range, and encode and
 * decode accept only an object or an array at the top.
 */
#include "StrictJson.h"

#include "IdText.h"
#include "IsoDate.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <type_traits>

namespace pendril {

// The message is kept as UTF-8 in std::runtime_error, and message() decodes it back, so non-ASCII
// names survive.
JsonError::JsonError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString JsonError::message() const
{
    return QString::fromStdString(what());
}

namespace StrictJson {

namespace {

// Undefined is what QJsonObject::value gives for an absent key, so it is reported as missing.
QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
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
[[noreturn]] void wrongType(const QJsonValue& value, const What& what, const char* expected)
{
    // Example: a number where a string is expected gives: task "title": expected a string, found a
    // number.
    throw JsonError(QStringLiteral("%1: expected %2, found %3")
                        .arg(nameOf(what), QLatin1StringView(expected), typeName(value)));
}

template <typename What> QJsonObject readObject(const QJsonValue& value, const What& what)
{
    if (!value.isObject()) {
        wrongType(value, what, "an object");
    }
    return value.toObject();
}

template <typename What> QJsonArray readArray(const QJsonValue& value, const What& what)
{
    if (!value.isArray()) {
        wrongType(value, what, "an array");
    }
    return value.toArray();
}

template <typename What> QString readString(const QJsonValue& value, const What& what)
{
    if (!value.isString()) {
        wrongType(value, what, "a string");
    }
    return value.toString();
}

template <typename What> bool readBool(const QJsonValue& value, const What& what)
{
    if (!value.isBool()) {
        wrongType(value, what, "true or false");
    }
    return value.toBool();
}

template <typename What> double readDouble(const QJsonValue& value, const What& what)
{
    if (!value.isDouble()) {
        wrongType(value, what, "a number");
    }
    return value.toDouble();
}

template <typename What> qint64 readInteger(const QJsonValue& value, const What& what)
{
    if (!value.isDouble()) {
        wrongType(value, what, "a whole number");
    }
    // Qt gives the default for a number that is not whole or does not fit; two different
    // defaults tell that apart from a stored value equal to one of them.
    const qint64 first = value.toInteger(0);
    const qint64 second = value.toInteger(1);
    if (first != second) {
        throw JsonError(QStringLiteral("%1: %2 is not a whole number within the 64-bit range")
                            .arg(nameOf(what))
                            .arg(value.toDouble()));
    }
    return first;
}

// A string in one written form; `form` names the form in the error.
template <typename What, typename Parse>
auto readParsed(const QJsonValue& value, const What& what, Parse parse, const char* form)
{
    const QString text = readString(value, what);
    const auto parsed = parse(text);
    // An empty result means the value is a string but not in the required form.
    if (!parsed) {
        throw JsonError(QStringLiteral("%1: \"%2\" is not %3")
                            .arg(nameOf(what), text, QLatin1StringView(form)));
    }
    return *parsed;
}

template <typename What> QDateTime readDate(const QJsonValue& value, const What& what)
{
    return readParsed(value, what, IsoDate::parse, "a date of the form 2025-03-14T09:30:05Z");
}

template <typename What> QUuid readId(const QJsonValue& value, const What& what)
{
    return readParsed(value, what, IdText::parse, "an id");
}

} // namespace

QJsonObject toObject(const QJsonValue& value, const QString& what)
{
    return readObject(value, what);
}

QJsonArray toArray(const QJsonValue& value, const QString& what)
{
    return readArray(value, what);
}

QString toString(const QJsonValue& value, const QString& what)
{
    return readString(value, what);
}

bool toBool(const QJsonValue& value, const QString& what)
{
    return readBool(value, what);
}

double toDouble(const QJsonValue& value, const QString& what)
{
    return readDouble(value, what);
}

qint64 toInteger(const QJsonValue& value, const QString& what)
{
    return readInteger(value, what);
}

QDateTime toDate(const QJsonValue& value, const QString& what)
{
    return readDate(value, what);
}

QUuid toId(const QJsonValue& value, const QString& what)
{
    return readId(value, what);
}

QJsonValue fromDouble(double number, const QString& what)
{
    // NaN and infinities have no JSON form, so they fail here instead of being written as
    // something else.
    if (!std::isfinite(number)) {
        throw JsonError(QStringLiteral("%1: %2 cannot be written as JSON").arg(what).arg(number));
    }
    return QJsonValue(number);
}

QJsonValue fromDate(const QDateTime& moment, const QString& what)
{
    // An invalid moment, or one before year 1 or after year 9999, cannot be written in the
    // four-digit-year form.
    if (!IsoDate::canFormat(moment)) {
        throw JsonError(QStringLiteral("%1: the date cannot be written").arg(what));
    }
    return QJsonValue(IsoDate::format(moment));
}

QJsonValue fromId(const QUuid& id)
{
    return QJsonValue(IdText::format(id));
}

QByteArray encode(const QJsonValue& topLevel)
{
    // QJsonObject keeps its members sorted by key, so the written text is too.
    if (topLevel.isObject()) {
        // Indented output is the pretty-printed form. Any other top-level value, such as a number
        // or null, throws.
        return QJsonDocument(topLevel.toObject()).toJson(QJsonDocument::Indented);
    }
    if (topLevel.isArray()) {
        return QJsonDocument(topLevel.toArray()).toJson(QJsonDocument::Indented);
    }
    throw JsonError(
        QStringLiteral("only an object or an array can stand at the top of a document"));
}

QJsonValue decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The offset is the byte position Qt reports for the parse error.
    if (error.error != QJsonParseError::NoError) {
        throw JsonError(QStringLiteral("not valid JSON at offset %1: %2")
                            .arg(error.offset)
                            .arg(error.errorString()));
    }
    if (document.isArray()) {
        return document.array();
    }
    if (document.isObject()) {
        return document.object();
    }
    throw JsonError(QStringLiteral("the document holds neither an object nor an array"));
}

// Throws at once when the value is not an object, so every member read can rely on having one.
ObjectReader::ObjectReader(const QJsonValue& value, const QString& what)
    : m_object(toObject(value, what))
    , m_what(what)
{
}

bool ObjectReader::has(QLatin1StringView key) const
{
    const QJsonValue member = m_object.value(key);
    // A null member counts as absent, so an optional member may be written as null or left out.
    return !member.isUndefined() && !member.isNull();
}

QString ObjectReader::name(QLatin1StringView key) const
{
    // Builds the name used in errors, e.g. session "start" for what session and key start.
    return m_what + QStringLiteral(" \"") + key + u'"';
}

QJsonValue ObjectReader::value(QLatin1StringView key) const
{
    const QJsonValue member = m_object.value(key);
    // Every required read goes through here, so a missing or null member fails before any type
    // check.
    if (member.isUndefined() || member.isNull()) {
        throw JsonError(QStringLiteral("%1 is missing").arg(name(key)));
    }
    return member;
}

QString ObjectReader::string(QLatin1StringView key) const
{
    // The lambda delays building the name until an error message needs it.
    return readString(value(key), [&] { return name(key); });
}

bool ObjectReader::boolean(QLatin1StringView key) const
{
    return readBool(value(key), [&] { return name(key); });
}

double ObjectReader::number(QLatin1StringView key) const
{
    return readDouble(value(key), [&] { return name(key); });
}

qint64 ObjectReader::integer(QLatin1StringView key) const
{
    return readInteger(value(key), [&] { return name(key); });
}

QDateTime ObjectReader::date(QLatin1StringView key) const
{
    return readDate(value(key), [&] { return name(key); });
}

QUuid ObjectReader::id(QLatin1StringView key) const
{
    return readId(value(key), [&] { return name(key); });
}

QJsonArray ObjectReader::array(QLatin1StringView key) const
{
    return readArray(value(key), [&] { return name(key); });
}

QJsonObject ObjectReader::object(QLatin1StringView key) const
{
    return readObject(value(key), [&] { return name(key); });
}

} // namespace StrictJson
} // namespace pendril
