#pragma once

#include "core/json/JsonError.h"
#include "core/text/Utf8Text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pendril {

namespace StrictJson {
class ObjectReader;
}

// One value of a parsed JSON document (RFC 8259, read strictly). The document is parsed once
// into a flat table of nodes that point into the source bytes; a JsonValue is a handle on one
// node, and copies share the document, which lives as long as any of them.
class JsonValue {
public:
    enum class Type : unsigned char { null, boolean, number, string, array, object };

    // Containers nested deeper than this fail the parse, so hostile input cannot exhaust the
    // stack.
    static constexpr int maxDepth = 512;

    struct Member;
    template <typename Item> class Contents;
    class ArrayReader;
    using Elements = Contents<JsonValue>;
    using Members = Contents<Member>;

    // null.
    JsonValue() = default;

    // Any JSON value standing alone in UTF-8 text; a leading byte order mark is skipped. No
    // comments, trailing commas or non-finite literals; valid UTF-8 only; an escaped lone
    // surrogate is an error. An integer literal within the signed 64-bit range is kept exactly,
    // any other number as a double; a number too large for a double is an error. Throws
    // JsonError("not valid JSON at offset N: reason").
    static JsonValue parse(const QByteArray& utf8);

    Type type() const { return node().type(); }
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const { return type() == Type::number; }
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }

    // Each accessor below requires a value of its type (std::logic_error otherwise).
    bool boolean() const;
    // Any number, an integer converted to the nearest double.
    double number() const;
    // Whether the number was written as an integer within the signed 64-bit range (-0 excepted:
    // it stays a double, which keeps its sign).
    bool holdsInteger() const;
    // That integer; requires holdsInteger().
    qint64 integer() const;
    QString string() const;
    // The string's text as UTF-8, escapes resolved; valid as long as the document lives.
    QByteArrayView utf8() const;
    // The elements of an array or the members of an object (repeated keys counted each time).
    qsizetype size() const;

    Elements elements() const;
    // In document order, repeated keys included.
    Members members() const;
    // The member with the key (compared as UTF-8 bytes); the last one when the key repeats.
    std::optional<JsonValue> find(std::string_view key) const;

private:
    // One value in document order, in eight bytes, since arrays of tiny values spend a node on
    // every two bytes of text. A container is followed by its contents (an object by key and value
    // nodes in turn) and records where they end, so that a reader can step over it. What does not
    // fit lies in the document's wide table.
    struct Node {
        static constexpr quint32 integerFlag = 1;   // a number held as qint64
        static constexpr quint32 unescapedFlag = 2; // a string's text lies in `unescaped`
        static constexpr quint32 wideFlag = 4;      // `value` indexes the wide table
        static constexpr int smallShift = 6;
        static constexpr quint32 smallLimit = 1U << (32 - smallShift);

        // The type (3 bits), the flags (3 bits) and, unless wide, a string's length in bytes or
        // the count of a container's elements or members.
        quint32 head = 0;
        // The Boolean, an integer within 32 bits, a string's offset or the index after a
        // container; or, when wide, the index of a wide entry.
        quint32 value = 0;

        Type type() const { return static_cast<Type>(head & 7); }
        quint32 flags() const { return (head >> 3) & 7; }
        bool has(quint32 flag) const { return (flags() & flag) != 0; }
        quint32 small() const { return head >> smallShift; }
    };

    struct Document {
        QByteArray source;
        // Strings that held escapes, resolved; the others are read straight from the source.
        QByteArray unescaped;
        std::vector<Node> nodes;
        // Numbers that need 64 bits; for strings and containers, the offset or index after in
        // the high half and the length or count in the low half.
        std::vector<quint64> wide;

        quint64 wideOf(const Node& node) const { return wide[node.value]; }

        // A string's length in bytes, a container's count.
        quint32 size(const Node& node) const
        {
            return node.has(Node::wideFlag) ? static_cast<quint32>(wideOf(node)) : node.small();
        }
        // A string's offset, the index after a container.
        quint32 position(const Node& node) const
        {
            return node.has(Node::wideFlag) ? static_cast<quint32>(wideOf(node) >> 32) : node.value;
        }
        // A number's integer or double bits.
        quint64 numberBits(const Node& node) const
        {
            if (node.has(Node::wideFlag)) {
                return wideOf(node);
            }
            return static_cast<quint64>(static_cast<qint64>(static_cast<qint32>(node.value)));
        }

        const char* text(const Node& node) const
        {
            const QByteArray& bytes = node.has(Node::unescapedFlag) ? unescaped : source;
            return bytes.constData() + position(node);
        }

        // The index after the value at `index`, its contents included.
        quint32 after(quint32 index) const
        {
            const Node& node = nodes[index];
            return node.type() == Type::array || node.type() == Type::object ? position(node)
                                                                             : index + 1;
        }
    };

    class Parser;
    friend class StrictJson::ObjectReader;
    friend class ArrayReader;

    JsonValue(std::shared_ptr<const Document> document, quint32 index);

    // The index of the member's value node (the last of a repeated key); 0 when there is none.
    quint32 findIndex(std::string_view key) const;
    // The value at the index as a handle that does not keep the document alive, so copying it
    // costs nothing; for use only while this value lives.
    JsonValue borrow(quint32 index) const;
    // The member whose key node is at the index.
    Member memberAt(quint32 index) const;

    const Node& node() const
    {
        static constexpr Node null;
        return m_document ? m_document->nodes[m_index] : null;
    }
    const Node& node(Type expected) const;

    std::shared_ptr<const Document> m_document;
    quint32 m_index = 0;
};

struct JsonValue::Member {
    // The key as UTF-8.
    QByteArrayView key;
    JsonValue value;

    QString keyText() const { return utf8Text(key); }
};

// A text whose value is an array, read one element at a time: each element is parsed alone, as
// strictly as parse() parses the whole text and with the same errors, into a small tree that the
// next element reuses once no handle on it is held. A long array so never has a tree of its own.
class JsonValue::ArrayReader {
public:
    explicit ArrayReader(const QByteArray& utf8);
    ~ArrayReader();
    ArrayReader(const ArrayReader&) = delete;
    ArrayReader& operator=(const ArrayReader&) = delete;

    // Whether the text's value is an array (after a byte order mark and white space). When it is
    // not, next() gives nothing, and parse() of the text tells what it holds.
    bool isArray() const { return m_isArray; }
    // The next element; none after the last, once the rest of the text has been found to be
    // well-formed. Throws JsonError, after which it gives nothing more.
    std::optional<JsonValue> next();

private:
    const QByteArray m_source;
    std::unique_ptr<Parser> m_parser;
    std::shared_ptr<Document> m_document;
    bool m_isArray = false;
    bool m_first = true;
    bool m_done = true;
};

// The contents of an array (Item = JsonValue) or of an object (Item = Member), in document
// order.
template <typename Item> class JsonValue::Contents {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;

        Item operator*() const
        {
            if constexpr (std::is_same_v<Item, Member>) {
                return m_container->memberAt(m_index);
            } else {
                return JsonValue(m_container->m_document, m_index);
            }
        }
        iterator& operator++()
        {
            // A member's value follows its key.
            m_index = m_container->m_document->after(std::is_same_v<Item, Member> ? m_index + 1
                                                                                  : m_index);
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b)
        {
            return a.m_index == b.m_index;
        }

    private:
        friend class Contents;
        iterator(const JsonValue* container, quint32 index)
            : m_container(container)
            , m_index(index)
        {
        }

        const JsonValue* m_container;
        // The element's node, or the member's key node.
        quint32 m_index;
    };

    iterator begin() const { return iterator(&m_container, m_container.m_index + 1); }
    iterator end() const
    {
        return iterator(&m_container, m_container.m_document->position(m_container.node()));
    }
    qsizetype size() const { return m_container.size(); }

private:
    friend class JsonValue;
    explicit Contents(JsonValue container)
        : m_container(std::move(container))
    {
    }

    JsonValue m_container;
};

} // namespace pendril
