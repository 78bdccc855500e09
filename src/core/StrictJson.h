#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>

#include <stdexcept>

namespace pendril {

// A JSON document or record that cannot be read or written; the message says what and where.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const QString& message);
    QString message() const;
};

// Strict JSON: a value of the wrong JSON type is an error, never a silent default; counts are
// whole numbers within the signed 64-bit range; numbers JSON cannot carry fail the encoding.
namespace StrictJson {

// Reading single values; `what` names the value in the error.
QJsonObject toObject(const QJsonValue& value, const QString& what);
QJsonArray toArray(const QJsonValue& value, const QString& what);
QString toString(const QJsonValue& value, const QString& what);
bool toBool(const QJsonValue& value, const QString& what);
double toDouble(const QJsonValue& value, const QString& what);
qint64 toInteger(const QJsonValue& value, const QString& what);
QDateTime toDate(const QJsonValue& value, const QString& what);
QUuid toId(const QJsonValue& value, const QString& what);

// Writing single values.
QJsonValue fromDouble(double number, const QString& what);
QJsonValue fromDate(const QDateTime& moment, const QString& what);
QJsonValue fromId(const QUuid& id);

// Whole documents: UTF-8, pretty-printed, members sorted by key; only an object or an array
// stands at the top.
QByteArray encode(const QJsonValue& topLevel);
QJsonValue decode(const QByteArray& bytes);

// Reads the members of one JSON object; a required member that is missing or null is an error.
class ObjectReader {
public:
    ObjectReader(const QJsonValue& value, const QString& what);

    // Present and not null.
    bool has(QLatin1StringView key) const;
    QJsonValue value(QLatin1StringView key) const;

    QString string(QLatin1StringView key) const;
    bool boolean(QLatin1StringView key) const;
    double number(QLatin1StringView key) const;
    qint64 integer(QLatin1StringView key) const;
    QDateTime date(QLatin1StringView key) const;
    QUuid id(QLatin1StringView key) const;
    QJsonArray array(QLatin1StringView key) const;
    QJsonObject object(QLatin1StringView key) const;

    const QJsonObject& json() const { return m_object; }

private:
    QString name(QLatin1StringView key) const;

    QJsonObject m_object;
    QString m_what;
};

} // namespace StrictJson
} // namespace pendril
