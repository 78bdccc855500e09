#include "StrictJson.h"

#include "IdText.h"
#include "IsoDate.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace pendril {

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

[[noreturn]] void wrongType(const QJsonValue& value, const QString& what, const char* expected)
{
    throw JsonError(QStringLiteral("%1: expected %2, found %3")
                        .arg(what, QLatin1StringView(expected), typeName(value)));
}

} // namespace

QJsonObject toObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject()) {
        wrongType(value, what, "an object");
    }
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value, const QString& what)
{
    if (!value.isArray()) {
        wrongType(value, what, "an array");
    }
    return value.toArray();
}

QString toString(const QJsonValue& value, const QString& what)
{
    if (!value.isString()) {
        wrongType(value, what, "a string");
    }
    return value.toString();
}

bool toBool(const QJsonValue& value, const QString& what)
{
    if (!value.isBool()) {
        wrongType(value, what, "true or false");
    }
    return value.toBool();
}

double toDouble(const QJsonValue& value, const QString& what)
{
    if (!value.isDouble()) {
        wrongType(value, what, "a number");
    }
    return value.toDouble();
}

qint64 toInteger(const QJsonValue& value, const QString& what)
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
                            .arg(what)
                            .arg(value.toDouble()));
    }
    return first;
}

QDateTime toDate(const QJsonValue& value, const QString& what)
{
    const QString text = toString(value, what);
    const auto date = IsoDate::parse(text);
    if (!date) {
        throw JsonError(QStringLiteral("%1: \"%2\" is not a date of the form "
                                       "2025-03-14T09:30:05Z")
                            .arg(what, text));
    }
    return *date;
}

QUuid toId(const QJsonValue& value, const QString& what)
{
    const QString text = toString(value, what);
    const auto id = IdText::parse(text);
    if (!id) {
        throw JsonError(QStringLiteral("%1: \"%2\" is not an id").arg(what, text));
    }
    return *id;
}

QJsonValue fromDouble(double number, const QString& what)
{
    if (!std::isfinite(number)) {
        throw JsonError(QStringLiteral("%1: %2 cannot be written as JSON").arg(what).arg(number));
    }
    return QJsonValue(number);
}

QJsonValue fromDate(const QDateTime& moment, const QString& what)
{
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
        return QJsonDocument(topLevel.toObject()).toJson(QJsonDocument::Indented);
    }
    if (topLevel.isArray()) {
        return QJsonDocument(topLevel.toArray()).toJson(QJsonDocument::Indented);
    }
    throw JsonError(QStringLiteral("only an object or an array can stand at the top of a document"));
}

QJsonValue decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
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

ObjectReader::ObjectReader(const QJsonValue& value, const QString& what)
    : m_object(toObject(value, what))
    , m_what(what)
{
}

bool ObjectReader::has(QLatin1StringView key) const
{
    const QJsonValue member = m_object.value(key);
    return !member.isUndefined() && !member.isNull();
}

QString ObjectReader::name(QLatin1StringView key) const
{
    return m_what + QStringLiteral(" \"") + key + u'"';
}

QJsonValue ObjectReader::value(QLatin1StringView key) const
{
    const QJsonValue member = m_object.value(key);
    if (member.isUndefined() || member.isNull()) {
        throw JsonError(QStringLiteral("%1 is missing").arg(name(key)));
    }
    return member;
}

QString ObjectReader::string(QLatin1StringView key) const
{
    return toString(value(key), name(key));
}

bool ObjectReader::boolean(QLatin1StringView key) const
{
    return toBool(value(key), name(key));
}

double ObjectReader::number(QLatin1StringView key) const
{
    return toDouble(value(key), name(key));
}

qint64 ObjectReader::integer(QLatin1StringView key) const
{
    return toInteger(value(key), name(key));
}

QDateTime ObjectReader::date(QLatin1StringView key) const
{
    return toDate(value(key), name(key));
}

QUuid ObjectReader::id(QLatin1StringView key) const
{
    return toId(value(key), name(key));
}

QJsonArray ObjectReader::array(QLatin1StringView key) const
{
    return toArray(value(key), name(key));
}

QJsonObject ObjectReader::object(QLatin1StringView key) const
{
    return toObject(value(key), name(key));
}

} // namespace StrictJson
} // namespace pendril
