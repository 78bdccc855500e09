#include "core/json/JsonValue.h"

#include "core/base/LargePages.h"
#include "core/text/Utf8Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace pendril {

namespace {

// Bytes that end the plain run of a string: the quote, the backslash, control characters and
// the start of a multi-byte UTF-8 sequence.
constexpr std::array<bool, 256> stringStops = [] {
    std::array<bool, 256> stops{};
    for (std::size_t c = 0; c < stops.size(); ++c) {
        stops[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    }
    return stops;
}();

constexpr quint64 ones = 0x0101010101010101;
constexpr quint64 highBits = 0x8080808080808080;

quint64 load8(const char* p)
{
    quint64 word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether any of the eight bytes is below `n` (at most 0x80).
constexpr quint64 anyBelow(quint64 word, quint64 n)
{
    return (word - ones * n) & ~word & highBits;
}

// Whether any of the eight bytes would end a plain run of a string.
constexpr bool anyStop(quint64 word)
{
    return (anyBelow(word ^ (ones * '"'), 1) | anyBelow(word ^ (ones * '\\'), 1) |
            anyBelow(word, 0x20) | (word & highBits)) != 0;
}

// Keys are short: a plain loop beats a call to memcmp.
bool sameBytes(std::string_view a, const char* b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendUtf8(QByteArray& out, char32_t codePoint)
{
    char bytes[4];
    int length = 0;
    if (codePoint < 0x80) {
        bytes[length++] = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (codePoint >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    out.append(bytes, length);
}

} // namespace

class JsonValue::Parser {
    static_assert(sizeof(Node) == 8);

public:
    // The whole text of the document, into the document.
    explicit Parser(Document& document)
        : m_document(&document)
        , m_begin(document.source.constData())
        , m_p(m_begin)
        , m_end(m_begin + document.source.size())
        , m_wholeText(true)
    {
    }

    // The elements of the text's array one by one, each into a document of its own; the text
    // must live, unchanged, as long as the parser.
    explicit Parser(const QByteArray& source)
        : m_begin(source.constData())
        , m_p(m_begin)
        , m_end(m_begin + source.size())
        , m_wholeText(false)
    {
    }

    void run()
    {
        checkLength();
        // Every node but the first takes two bytes of text at least ("0," or "[]"), so this
        // many never moves: the table is not copied while it grows, and the pages that a
        // pretty-printed text never fills are never touched.
        m_document->nodes.reserve(static_cast<std::size_t>(m_end - m_begin) / 2 + 2);
        preferLargePages(m_document->nodes.data(), m_document->nodes.capacity() * sizeof(Node));
        skipByteOrderMark();
        skipSpace();
        parseValue();
        endOfText();
    }

    // Steps into the text's value when it is an array, and tells whether it is.
    bool openArray()
    {
        checkLength();
        skipByteOrderMark();
        skipSpace();
        if (m_p == m_end || *m_p != '[') {
            return false;
        }
        ++m_p;
        m_depth = 1;
        skipSpace();
        return true;
    }

    // The next element of the array into the document, emptied first; false after the last one,
    // once the rest of the text has been found to hold nothing more. The steps and errors are
    // those of an array in the whole text.
    bool nextElement(Document& document, bool first)
    {
        bool end = first && m_p < m_end && *m_p == ']';
        if (!first) {
            skipSpace();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                skipSpace();
            } else if (m_p < m_end && *m_p == ']') {
                end = true;
            } else {
                fail(m_p, "expected ',' or ']'");
            }
        }
        if (end) {
            ++m_p;
            endOfText();
            return false;
        }
        m_document = &document;
        document.nodes.clear();
        document.wide.clear();
        document.unescaped.resize(0);
        parseValue();
        return true;
    }

private:
    void checkLength() const
    {
        if (m_end - m_begin > std::numeric_limits<quint32>::max()) {
            fail(m_begin, "the text is too large");
        }
    }

    void skipByteOrderMark()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) {
            m_p += 3;
        }
    }

    void endOfText()
    {
        skipSpace();
        if (m_p != m_end) {
            fail(m_p, "text after the value");
        }
    }

    [[noreturn]] void fail(const char* at, const char* reason) const
    {
        throw JsonError(
            QStringLiteral("not valid JSON at offset %1: %2")
                .arg(at - m_begin)
                .arg(QLatin1StringView(at == m_end ? "unexpected end of text" : reason)));
    }

    quint32 push(Type type, quint32 flags, quint32 small, quint32 value)
    {
        m_document->nodes.push_back(
            Node{static_cast<quint32>(type) | flags << 3 | small << Node::smallShift, value});
        return static_cast<quint32>(m_document->nodes.size() - 1);
    }

    // The index of a new wide entry.
    quint32 addWide(quint64 wide)
    {
        std::vector<quint64>& table = m_document->wide;
        if (m_wholeText && table.capacity() == 0) {
            // A wide number takes three bytes of text at least ("1e5," or "-0,"): the table is
            // sized once, like the nodes, when the first one turns up.
            table.reserve(static_cast<std::size_t>(m_end - m_begin) / 3 + 2);
            preferLargePages(table.data(), table.capacity() * sizeof(quint64));
        }
        table.push_back(wide);
        return static_cast<quint32>(table.size() - 1);
    }

    quint32 pushWide(Type type, quint32 flags, quint64 wide)
    {
        return push(type, flags | Node::wideFlag, 0, addWide(wide));
    }

    // A string's or a container's two halves: the offset or index after, and the length or count.
    void pushSized(Type type, quint32 flags, quint32 position, quint32 size)
    {
        if (size < Node::smallLimit) {
            push(type, flags, size, position);
        } else {
            pushWide(type, flags, quint64{position} << 32 | size);
        }
    }

    void pushInteger(qint64 value)
    {
        if (value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max()) {
            push(Type::number, Node::integerFlag, 0, static_cast<quint32>(value));
        } else {
            pushWide(Type::number, Node::integerFlag, static_cast<quint64>(value));
        }
    }

    void skipSpace()
    {
        // Indentation comes in long runs of spaces: eight at a time.
        while (m_p < m_end) {
            if (*m_p == ' ' && m_end - m_p >= 8 && load8(m_p) == ones * ' ') {
                m_p += 8;
            } else if (isSpace(*m_p)) {
                ++m_p;
            } else {
                return;
            }
        }
    }

    void parseValue()
    {
        if (m_p == m_end) {
            fail(m_p, "unexpected end of text");
        }
        switch (*m_p) {
        case '{':
            parseContainer(Type::object, '}');
            return;
        case '[':
            parseContainer(Type::array, ']');
            return;
        case '"':
            parseString();
            return;
        case 't':
            parseLiteral("true", Type::boolean, 1);
            return;
        case 'f':
            parseLiteral("false", Type::boolean, 0);
            return;
        case 'n':
            parseLiteral("null", Type::null, 0);
            return;
        default:
            if (*m_p == '-' || isDigit(*m_p)) {
                parseNumber();
                return;
            }
            fail(m_p, "unexpected character");
        }
    }

    void parseLiteral(std::string_view word, Type type, quint32 payload)
    {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() ||
            std::memcmp(m_p, word.data(), word.size()) != 0) {
            fail(m_p, "unexpected character");
        }
        m_p += word.size();
        push(type, 0, 0, payload);
    }

    void parseContainer(Type type, char close)
    {
        if (++m_depth > maxDepth) {
            fail(m_p, "nested too deeply");
        }
        const quint32 index = push(type, 0, 0, 0);
        ++m_p;
        skipSpace();
        quint32 count = 0;
        if (m_p < m_end && *m_p == close) {
            ++m_p;
        } else {
            for (;;) {
                if (type == Type::object) {
                    if (m_p == m_end || *m_p != '"') {
                        fail(m_p, "expected a member name");
                    }
                    parseString();
                    skipSpace();
                    if (m_p == m_end || *m_p != ':') {
                        fail(m_p, "expected ':'");
                    }
                    ++m_p;
                    skipSpace();
                }
                parseValue();
                ++count;
                skipSpace();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (m_p < m_end && *m_p == close) {
                    ++m_p;
                    break;
                }
                fail(m_p, type == Type::object ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
        // Filled in now that its end is known; a wide entry would come out of order, so the
        // rare container too large for the node is moved to the wide table in place.
        const auto after = static_cast<quint32>(m_document->nodes.size());
        Node& node = m_document->nodes[index];
        if (count < Node::smallLimit) {
            node = Node{static_cast<quint32>(type) | count << Node::smallShift, after};
        } else {
            node = Node{static_cast<quint32>(type) | Node::wideFlag << 3,
                        addWide(quint64{after} << 32 | count)};
        }
        --m_depth;
    }

    // The end of the UTF-8 sequence that begins at `p` (a byte of 0x80 or more): no overlong
    // forms, no surrogates, nothing above U+10FFFF.
    const char* skipUtf8(const char* p) const
    {
        const auto byte = [p](int k) { return static_cast<unsigned char>(p[k]); };
        const unsigned char lead = byte(0);
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            fail(p, "invalid UTF-8");
        }
        if (m_end - p < length || byte(1) < low || byte(1) > high) {
            fail(p, "invalid UTF-8");
        }
        for (int k = 2; k < length; ++k) {
            if ((byte(k) & 0xC0) != 0x80) {
                fail(p, "invalid UTF-8");
            }
        }
        return p + length;
    }

    const char* plainRun(const char* p) const
    {
        while (m_end - p >= 8 && !anyStop(load8(p))) {
            p += 8;
        }
        while (p < m_end && !stringStops[static_cast<unsigned char>(*p)]) {
            ++p;
        }
        return p;
    }

    void parseString()
    {
        const char* const start = ++m_p;
        const char* p = start;
        for (;;) {
            p = plainRun(p);
            if (p == m_end) {
                fail(p, "unterminated string");
            }
            if (*p == '"') {
                pushSized(Type::string, 0, static_cast<quint32>(start - m_begin),
                          static_cast<quint32>(p - start));
                m_p = p + 1;
                return;
            }
            if (*p == '\\') {
                parseEscapedString(start, p);
                return;
            }
            if (static_cast<unsigned char>(*p) < 0x20) {
                fail(p, "control character in a string");
            }
            p = skipUtf8(p);
        }
    }

    // The rest of a string from its first backslash, resolved into the unescaped text.
    void parseEscapedString(const char* start, const char* p)
    {
        QByteArray& out = m_document->unescaped;
        const qsizetype offset = out.size();
        out.append(start, p - start);
        for (;;) {
            const char* const run = p;
            p = plainRun(p);
            out.append(run, p - run);
            if (p == m_end) {
                fail(p, "unterminated string");
            }
            if (*p == '"') {
                pushSized(Type::string, Node::unescapedFlag, static_cast<quint32>(offset),
                          static_cast<quint32>(out.size() - offset));
                m_p = p + 1;
                return;
            }
            if (*p == '\\') {
                p = unescape(p, out);
                continue;
            }
            if (static_cast<unsigned char>(*p) < 0x20) {
                fail(p, "control character in a string");
            }
            const char* const next = skipUtf8(p);
            out.append(p, next - p);
            p = next;
        }
    }

    char32_t hex4(const char* p) const
    {
        if (m_end - p < 4) {
            fail(m_end, "");
        }
        char32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = p[k];
            int digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                fail(p + k, "invalid \\u escape");
            }
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    // One escape at `p` (a backslash) into `out`; returns the position after it.
    const char* unescape(const char* p, QByteArray& out) const
    {
        if (m_end - p < 2) {
            fail(m_end, "");
        }
        // The escapes of one character, and the characters they stand for.
        static constexpr std::string_view escapes = "\"\\/bfnrt";
        static constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
        if (const auto found = escapes.find(p[1]); found != std::string_view::npos) {
            out.append(meanings[found]);
            return p + 2;
        }
        if (p[1] != 'u') {
            fail(p, "invalid escape");
        }
        char32_t codePoint = hex4(p + 2);
        const char* next = p + 6;
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            fail(p, "lone surrogate escape");
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (m_end - next < 2 || next[0] != '\\' || next[1] != 'u') {
                fail(p, "lone surrogate escape");
            }
            const char32_t low = hex4(next + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                fail(p, "lone surrogate escape");
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            next += 6;
        }
        appendUtf8(out, codePoint);
        return next;
    }

    const char* digits(const char* p) const
    {
        if (p == m_end || !isDigit(*p)) {
            fail(p, "invalid number");
        }
        while (p < m_end && isDigit(*p)) {
            ++p;
        }
        return p;
    }

    void parseNumber()
    {
        const char* const start = m_p;
        const char* p = start;
        const bool negative = *p == '-';
        if (negative) {
            ++p;
        }
        const char* const integerStart = p;
        if (p < m_end && *p == '0') {
            ++p;
        } else {
            p = digits(p);
        }
        const char* const integerEnd = p;
        const char* fractionStart = nullptr;
        const char* exponentStart = nullptr;
        if (p < m_end && *p == '.') {
            fractionStart = ++p;
            p = digits(p);
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-')) {
                ++p;
            }
            exponentStart = p;
            p = digits(p);
        }
        m_p = p;

        if (!fractionStart && !exponentStart) {
            // Accumulated toward the sign, so that the most negative integer fits too.
            qint64 value = 0;
            bool fits = true;
            for (const char* d = integerStart; d < integerEnd && fits; ++d) {
                const int digit = *d - '0';
                fits = !__builtin_mul_overflow(value, 10, &value) &&
                       !__builtin_add_overflow(value, negative ? -digit : digit, &value);
            }
            // "-0" stays a double, which keeps its sign.
            if (fits && !(negative && value == 0)) {
                pushInteger(value);
                return;
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, p, value);
        if (error == std::errc::result_out_of_range) {
            if (magnitudeIsLarge(integerStart, integerEnd, fractionStart, exponentStart, p)) {
                fail(start, "number too large");
            }
            value = negative ? -0.0 : 0.0;
        } else if (error != std::errc() || end != p) {
            fail(start, "invalid number");
        }
        pushWide(Type::number, 0, std::bit_cast<quint64>(value));
    }

    // For a literal out of a double's range: whether it is too large rather than too small,
    // told by the decimal exponent of its first significant digit.
    static bool magnitudeIsLarge(const char* integerStart, const char* integerEnd,
                                 const char* fractionStart, const char* exponentStart,
                                 const char* end)
    {
        qint64 exponent = 0;
        if (exponentStart) {
            const bool negative = exponentStart[-1] == '-';
            for (const char* d = exponentStart; d < end && exponent < 1'000'000'000; ++d) {
                exponent = exponent * 10 + (*d - '0');
            }
            exponent = negative ? -exponent : exponent;
        }
        const char* first = integerStart;
        while (first < integerEnd && *first == '0') {
            ++first;
        }
        if (first < integerEnd) {
            return exponent + (integerEnd - first) - 1 > 0;
        }
        qint64 zeros = 0;
        for (const char* d = fractionStart; d && d < end && *d == '0'; ++d) {
            ++zeros;
        }
        return exponent - zeros - 1 > 0;
    }

    Document* m_document = nullptr;
    const char* const m_begin;
    const char* m_p;
    const char* const m_end;
    // Whole texts size their tables for the text at once; single elements let them grow.
    const bool m_wholeText;
    int m_depth = 0;
};

JsonValue::JsonValue(std::shared_ptr<const Document> document, quint32 index)
    : m_document(std::move(document))
    , m_index(index)
{
}

JsonValue JsonValue::parse(const QByteArray& utf8)
{
    auto document = std::make_shared<Document>();
    document->source = utf8;
    Parser(*document).run();
    return JsonValue(std::move(document), 0);
}

JsonValue::ArrayReader::ArrayReader(const QByteArray& utf8)
    : m_source(utf8)
    , m_parser(std::make_unique<Parser>(m_source))
{
    m_isArray = m_parser->openArray();
    m_done = !m_isArray;
}

JsonValue::ArrayReader::~ArrayReader() = default;

std::optional<JsonValue> JsonValue::ArrayReader::next()
{
    if (m_done) {
        return std::nullopt;
    }
    // The last element's tree serves again, unless a handle on it is still held.
    if (!m_document || m_document.use_count() > 1) {
        m_document = std::make_shared<Document>();
        m_document->source = m_source;
    }
    // A text found faulty is read no further.
    m_done = true;
    if (!m_parser->nextElement(*m_document, m_first)) {
        return std::nullopt;
    }
    m_first = false;
    m_done = false;
    return JsonValue(m_document, 0);
}

const JsonValue::Node& JsonValue::node(Type expected) const
{
    const Node& found = node();
    if (found.type() != expected) {
        throw std::logic_error("JsonValue: the value is of another type");
    }
    return found;
}

bool JsonValue::boolean() const
{
    return node(Type::boolean).value != 0;
}

double JsonValue::number() const
{
    const Node& found = node(Type::number);
    const quint64 bits = m_document->numberBits(found);
    return found.has(Node::integerFlag) ? static_cast<double>(static_cast<qint64>(bits))
                                        : std::bit_cast<double>(bits);
}

bool JsonValue::holdsInteger() const
{
    return node(Type::number).has(Node::integerFlag);
}

qint64 JsonValue::integer() const
{
    if (!holdsInteger()) {
        throw std::logic_error("JsonValue: the number is not an integer");
    }
    return static_cast<qint64>(m_document->numberBits(node()));
}

QByteArrayView JsonValue::utf8() const
{
    const Node& found = node(Type::string);
    return QByteArrayView(m_document->text(found), m_document->size(found));
}

QString JsonValue::string() const
{
    return utf8Text(utf8());
}

qsizetype JsonValue::size() const
{
    const Node& found = node();
    if (found.type() != Type::array && found.type() != Type::object) {
        throw std::logic_error("JsonValue: the value is not a container");
    }
    return m_document->size(found);
}

JsonValue::Elements JsonValue::elements() const
{
    node(Type::array);
    return Elements(*this);
}

JsonValue::Members JsonValue::members() const
{
    node(Type::object);
    return Members(*this);
}

quint32 JsonValue::findIndex(std::string_view key) const
{
    const Node& object = node(Type::object);
    const Document& document = *m_document;
    quint32 found = 0;
    quint32 index = m_index + 1;
    const quint32 count = document.size(object);
    for (quint32 member = 0; member < count; ++member) {
        const Node& name = document.nodes[index];
        if (document.size(name) == key.size() && sameBytes(key, document.text(name))) {
            found = index + 1;
        }
        index = document.after(index + 1);
    }
    return found;
}

JsonValue JsonValue::borrow(quint32 index) const
{
    // The aliasing constructor with an empty owner: a pointer without a reference count.
    return JsonValue(
        std::shared_ptr<const Document>(std::shared_ptr<const Document>(), m_document.get()),
        index);
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const
{
    const quint32 found = findIndex(key);
    if (found == 0) {
        return std::nullopt;
    }
    return JsonValue(m_document, found);
}

JsonValue::Member JsonValue::memberAt(quint32 index) const
{
    const Node& name = m_document->nodes[index];
    return Member{QByteArrayView(m_document->text(name), m_document->size(name)),
                  JsonValue(m_document, index + 1)};
}

} // namespace pendril
