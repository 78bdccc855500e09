#pragma once

#include "core/json/JsonError.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <string_view>

namespace pendril {

// Strict JSON: a value of the wrong JSON type is an error, never a silent default; counts are
// whole numbers within the signed 64-bit range; numbers JSON cannot carry fail the encoding.
namespace StrictJson {

// Reading single values; `what` names the value in the error.
// The value itself, when it is an object or an array.
JsonValue toObject(const JsonValue& value, const QString& what);
JsonValue toArray(const JsonValue& value, const QString& what);
QString toString(const JsonValue& value, const QString& what);
bool toBool(const JsonValue& value, const QString& what);
double toDouble(const JsonValue& value, const QString& what);
// A whole number within the signed 64-bit range, however written (1e3 is 1000).
qint64 toInteger(const JsonValue& value, const QString& what);
QDateTime toDate(const JsonValue& value, const QString& what);
QUuid toId(const JsonValue& value, const QString& what);

// A whole document: UTF-8, pretty-printed, members sorted by key. Throws JsonError for a value
// with no JSON form (see JsonWriter).
template <typename T> QByteArray encode(const T& topLevel)
{
    JsonWriter json;
    json.value(topLevel);
    return json.finish();
}

// A whole document, which must hold an object or an array. Throws JsonError.
JsonValue decode(const QByteArray& bytes);

// Reads the members of one JSON object; a required member that is missing or null is an error.
// Keys are UTF-8 (in practice ASCII) and compared byte for byte.
class ObjectReader {
public:
    ObjectReader(const JsonValue& value, const QString& what);

    // Present and not null.
    bool has(std::string_view key) const;
    JsonValue value(std::string_view key) const;

    QString string(std::string_view key) const;
    bool boolean(std::string_view key) const;
    double number(std::string_view key) const;
    qint64 integer(std::string_view key) const;
    QDateTime date(std::string_view key) const;
    QUuid id(std::string_view key) const;
    JsonValue array(std::string_view key) const;
    JsonValue object(std::string_view key) const;

    const JsonValue& json() const { return m_object; }

private:
    QString name(std::string_view key) const;
    // The member, present and not null, as a borrowed handle valid while the reader lives.
    JsonValue member(std::string_view key) const;

    JsonValue m_object;
    QString m_what;
};

} // namespace StrictJson
} // namespace pendril
