#pragma once

#include "core/json/JsonError.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <string_view>
#include <utility>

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

// What the records of one read share when a record that fails is skipped rather than failing
// the read: a failure costs a flag, and only the first is put into words (for the log), since a
// damaged file may hold millions of them. A record type whose reads share more has a ReadContext
// of its own that extends this one (see ReadContextOf).
class ReadContext {
public:
    // Notes that the record being read failed; `reason` makes the text, and runs only for the
    // read's first failure.
    template <typename Reason> void fail(const Reason& reason)
    {
        if (!m_hasReason) {
            m_firstReason = reason();
            m_hasReason = true;
        }
        m_failed = true;
    }
    // Whether the record being read has failed.
    bool failed() const { return m_failed; }
    // Whether the record just read failed; the next record starts clean.
    bool takeFailed() { return std::exchange(m_failed, false); }
    const QString& firstReason() const { return m_firstReason; }

private:
    QString m_firstReason;
    bool m_hasReason = false;
    bool m_failed = false;
};

// The read context of a record type: its own ReadContext when it has one, this one otherwise.
template <typename Record> struct ReadContextFor {
    using type = ReadContext;
};
template <typename Record>
requires requires
{
    typename Record::ReadContext;
}
struct ReadContextFor<Record> {
    using type = typename Record::ReadContext;
};
template <typename Record> using ReadContextOf = typename ReadContextFor<Record>::type;

// Reads the members of one JSON object; a required member that is missing or null is an error.
// Keys are UTF-8 (in practice ASCII) and compared byte for byte. An error throws JsonError; with a
// read context it is noted there instead, and every later value reads as empty (null, 0, false),
// so that a caller checks failed() before it trusts what it read.
class ObjectReader {
public:
    ObjectReader(const JsonValue& value, const QString& what, ReadContext* context = nullptr);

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
    // A string's text as UTF-8, valid while the parsed document lives.
    QByteArrayView utf8String(std::string_view key) const;

    const JsonValue& json() const { return m_object; }

    // Whether the record (with a read context: anything read in it so far) has failed.
    bool failed() const { return m_context && m_context->failed(); }
    // A failure of the caller's own rules: throws, or notes it in the read context.
    template <typename Reason> void fail(const Reason& reason) const
    {
        if (!m_context) {
            throw JsonError(reason());
        }
        m_context->fail(reason);
    }

private:
    QString name(std::string_view key) const;
    // The member, present and not null, as a borrowed handle valid while the reader lives.
    JsonValue member(std::string_view key) const;

    JsonValue m_object;
    QString m_what;
    ReadContext* m_context;
};

} // namespace StrictJson
} // namespace pendril
