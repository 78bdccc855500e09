#pragma once

#include "core/json/JsonError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pendril {

class JsonWriter;
class JsonValue;

// A type that writes itself as one JSON value.
template <typename T>
concept WritesJson = requires(const T& value, JsonWriter& json)
{
    value.toJson(json);
};

// Writes one JSON document straight into UTF-8 text: pretty-printed with four spaces, one member
// or element per line, "[]" and "{}" when empty, a newline at the end. The members of every
// object must come in ascending key order (UTF-8 bytes, which is code-point order), so the text
// is sorted by construction; a key out of order, a value without its key or an unbalanced
// container is a programming error (std::logic_error). Only an object or an array stands at the
// top.
class JsonWriter {
public:
    JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The next member's key; `utf8` must be greater than the previous key of the object.
    void key(std::string_view utf8);
    void key(QStringView text);

    void null();
    template <std::same_as<bool> Bool> void value(Bool flag) { writeBool(flag); }
    void value(qint64 number);
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool> &&
             !std::same_as<Integer, qint64>) void value(Integer number)
    {
        static_assert(sizeof(Integer) < sizeof(qint64) || std::is_signed_v<Integer>,
                      "an unsigned 64-bit count may not fit");
        value(static_cast<qint64>(number));
    }
    // The shortest text that reads back as the same double. Throws JsonError, before writing
    // anything, for a number that is not finite.
    void value(double number);
    // A text; a lone surrogate is written as U+FFFD.
    void value(QStringView text);
    void value(const QString& text) { value(QStringView(text)); }
    // A date in the form "2025-03-14T09:30:05Z". Throws JsonError for a date with no such form.
    void value(const QDateTime& moment);
    // An id in its 36-character upper-case form.
    void value(const QUuid& id);
    // A parsed value written back; the members of its objects in key order, of a repeated key
    // the last one.
    void value(const JsonValue& json);
    template <WritesJson Record> void value(const Record& record) { record.toJson(*this); }
    template <typename Element> void value(const QList<Element>& list)
    {
        beginArray();
        for (const Element& element : list) {
            value(element);
        }
        endArray();
    }

    template <typename T> void member(std::string_view utf8Key, const T& memberValue)
    {
        key(utf8Key);
        value(memberValue);
    }
    // An empty optional leaves the member out.
    template <typename T> void member(std::string_view utf8Key, const std::optional<T>& memberValue)
    {
        if (memberValue) {
            member(utf8Key, *memberValue);
        }
    }

    // The finished document; the writer is then empty again.
    QByteArray finish();

private:
    struct Level {
        bool object = false;
        qsizetype count = 0;
        std::string previousKey;
    };

    void writeBool(bool flag);
    // Places the next value: after its key in an object, on a new line in an array.
    void beginValue(bool container);
    void begin(bool object, char open);
    void end(bool object, char close);
    // Puts the quoted, escaped UTF-8 at `out`, which has room for six bytes per byte and two.
    static char* putQuoted(char* out, std::string_view utf8);
    // Puts a comma when asked, then a new line indented to `depth`; returns the end of the break.
    // It may write a surplus of spaces past that end, within the room that lineRoom() asks for.
    char* putNewLine(char* out, bool comma, qsizetype depth);
    // Room for `count` more bytes; returns where they go.
    char* reserve(qsizetype count)
    {
        if (m_capacity - m_size < count) {
            grow(count);
        }
        return m_data + m_size;
    }
    void grow(qsizetype count);
    void advance(char* to) { m_size = to - m_data; }
    void append(std::string_view bytes);
    // The pending key, for error messages.
    QString where() const;

    QByteArray m_out;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    // The open containers; levels past `m_depth` keep their storage for reuse.
    std::vector<Level> m_levels;
    qsizetype m_depth = 0;
    bool m_keyPending = false;
    bool m_done = false;
};

} // namespace pendril
