/*
 * Writes one pretty-printed JSON document into a growing byte buffer through a raw pointer:
 * reserve() makes room and returns where to write, the put* helpers write there and return the new
 * end, and advance() records that end as the size. beginValue() and key() enforce the structure
 * rules against a stack of levels, each holding whether it is an object, how many items it has and
 * its previous key; they also place line breaks and commas. value(const JsonValue&) writes a
 * parsed tree back, sorting each object's members and keeping the last of a repeated key. finish()
 * hands over the text and resets the buffer, so the same writer can start a new document.
 */
#include "core/json/JsonWriter.h"

#include "core/json/JsonValue.h"
#include "core/text/IdText.h"
#include "core/time/IsoDate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace pendril {

namespace {

constexpr qsizetype indentWidth = 4;

// A comma, a new line and the indentation of a deep level. A line break is one copy of a fixed
// length out of it (whatever follows the break overwrites the surplus), so that the copy compiles
// to a few stores and no loop; only deeper levels copy their own length.
constexpr qsizetype precomputedDepth = 64;
// Any break of up to 32 bytes is copied as exactly 32. For example, a comma at depth 7 needs 2 +
// 28 = 30 bytes and copies 32, and the next write overwrites the 2 surplus spaces.
constexpr qsizetype fixedLineCopy = 32;
// A comma, a newline and 256 spaces, which is enough for depth 64 with or without the comma.
constexpr std::size_t lineBreaksSize = 2 + precomputedDepth * indentWidth;
constexpr std::array<char, lineBreaksSize> lineBreaks = [] {
    std::array<char, lineBreaksSize> text{};
    text.fill(' ');
    text[0] = ',';
    text[1] = '\n';
    return text;
}();

// The room a line break needs at `depth`, surplus included.
constexpr qsizetype lineRoom(qsizetype depth)
{
    // Never less than fixedLineCopy, since a short break still copies 32 bytes. Depth 3 gives
    // max(32, 14) = 32, and depth 10 gives 42.
    return std::max(fixedLineCopy, 2 + depth * indentWidth);
}

// The ASCII bytes that a string cannot hold as they are: looked up before the escape itself, since
// nearly every byte stands as it is.
constexpr std::array<bool, 0x80> mustEscape = [] {
    std::array<bool, 0x80> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        // Control bytes below 0x20, the quote and the backslash.
        table[c] = c < 0x20 || c == '"' || c == '\\';
    }
    return table;
}();

// The escape of an ASCII byte, or nothing when it stands as it is.
const char* escapeOf(unsigned char c)
{
    static const char* const controls[0x20] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    if (c < 0x20) {
        return controls[c];
    }
    if (c == '"') {
        return "\\\"";
    }
    if (c == '\\') {
        return "\\\\";
    }
    // Callers ask only for bytes that mustEscape marks, so they never get this null.
    return nullptr;
}

char* putEscaped(char* out, const char* escape)
{
    // At most six bytes, without the terminating zero.
    while (*escape) {
        *out++ = *escape++;
    }
    return out;
}

// Takes only code points of 0x80 and above, which become two to four bytes. U+00E9 gives 0xC0|3 =
// 0xC3, then 0x80|0x29 = 0xA9.
char* putUtf8(char* out, char32_t codePoint)
{
    if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    return out;
}

// Byte order, which for UTF-8 is code-point order. Keys are short: a plain loop beats memcmp.
bool bytesLess(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            // Compared as unsigned, so bytes of 0x80 and above sort after ASCII.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
    }
    // A prefix sorts first: "ab" comes before "abc".
    return a.size() < b.size();
}

[[noreturn]] void misuse(const char* what)
{
    throw std::logic_error(std::string("JsonWriter: ") + what);
}

} // namespace

JsonWriter::JsonWriter()
{
    // Eight nesting levels ready at once; begin() adds more when nesting goes deeper.
    m_levels.resize(8);
}

void JsonWriter::grow(qsizetype count)
{
    // At least doubles and adds 4096, so an empty writer that asks for 32 bytes gets 4096. The
    // resize may move the buffer, so m_data is refreshed, and a pointer from an earlier reserve()
    // is stale after this.
    m_out.resize(std::max(m_size + count, 2 * m_capacity + 4096));
    m_data = m_out.data();
    m_capacity = m_out.size();
}

void JsonWriter::append(std::string_view bytes)
{
    char* out = reserve(static_cast<qsizetype>(bytes.size()));
    std::memcpy(out, bytes.data(), bytes.size());
    m_size += static_cast<qsizetype>(bytes.size());
}

char* JsonWriter::putNewLine(char* out, bool comma, qsizetype depth)
{
    // The break's real length; a comma at depth 3 makes it 2 + 12 = 14.
    const qsizetype length = (comma ? 2 : 1) + depth * indentWidth;
    // Without a comma, the copy starts at the newline.
    const char* const from = lineBreaks.data() + (comma ? 0 : 1);
    if (length <= fixedLineCopy) {
        std::memcpy(out, from, fixedLineCopy);
    } else if (depth <= precomputedDepth) {
        // Up to depth 64 the table holds enough spaces for the exact length.
        std::memcpy(out, from, static_cast<std::size_t>(length));
    } else {
        // Past depth 64 the break is built by hand with no surplus; lineRoom() still reserves the
        // 2 + depth * 4 bytes it needs.
        if (comma) {
            *out++ = ',';
        }
        *out++ = '\n';
        for (qsizetype i = 0; i < depth; ++i) {
            std::memcpy(out, "    ", indentWidth);
            out += indentWidth;
        }
        return out;
    }
    // The returned end leaves out the surplus spaces of the fixed copy.
    return out + length;
}

QString JsonWriter::where() const
{
    // Inside an object this is the key given last, which is the pending key when a value fails.
    if (m_depth > 0 && m_levels[m_depth - 1].object) {
        return u'"' + QString::fromStdString(m_levels[m_depth - 1].previousKey) + u'"';
    }
    return QStringLiteral("an array element");
}

void JsonWriter::beginValue(bool container)
{
    // Once the top container closes, nothing more is accepted until finish().
    if (m_done) {
        misuse("a document holds one value");
    }
    if (m_depth == 0) {
        if (!container) {
            misuse("only an object or an array can stand at the top of a document");
        }
        // No line break goes before the top container's opening bracket.
        return;
    }
    Level& level = m_levels[m_depth - 1];
    if (level.object) {
        if (!m_keyPending) {
            misuse("a member's value needs its key first");
        }
        // key() has already written the break and the quoted key with ": ", so the value follows
        // on the same line.
        m_keyPending = false;
        return;
    }
    // In an array, each element goes on its own line, with a comma before all but the first.
    advance(putNewLine(reserve(lineRoom(m_depth)), level.count > 0, m_depth));
    ++level.count;
}

void JsonWriter::begin(bool object, char open)
{
    beginValue(true);
    if (static_cast<std::size_t>(m_depth) == m_levels.size()) {
        m_levels.emplace_back();
    }
    Level& level = m_levels[m_depth++];
    level.object = object;
    level.count = 0;
    // A reused level drops its old key; a count of zero also makes key() skip the order check for
    // the first key.
    level.previousKey.clear();
    append(std::string_view(&open, 1));
}

void JsonWriter::end(bool object, char close)
{
    // The close must match the innermost open kind, and no key may be waiting for its value.
    if (m_depth == 0 || m_levels[m_depth - 1].object != object || m_keyPending) {
        misuse("the container closed is not the one open");
    }
    const bool empty = m_levels[m_depth - 1].count == 0;
    --m_depth;
    if (!empty) {
        // A container with items closes on its own line at the parent's depth; an empty one stays
        // "[]" or "{}".
        advance(putNewLine(reserve(lineRoom(m_depth)), false, m_depth));
    }
    append(std::string_view(&close, 1));
    // Closing the top container ends the text with a newline and locks the writer.
    if (m_depth == 0) {
        append("\n");
        m_done = true;
    }
}

void JsonWriter::beginObject()
{
    begin(true, '{');
}

void JsonWriter::endObject()
{
    end(true, '}');
}

void JsonWriter::beginArray()
{
    begin(false, '[');
}

void JsonWriter::endArray()
{
    end(false, ']');
}

void JsonWriter::key(std::string_view utf8)
{
    if (m_depth == 0 || !m_levels[m_depth - 1].object || m_keyPending) {
        misuse("a key belongs in an object, before its value");
    }
    Level& level = m_levels[m_depth - 1];
    // The key must be strictly greater, so a repeated key fails as well.
    if (level.count > 0 && !bytesLess(level.previousKey, utf8)) {
        misuse(
            ("keys out of order: \"" + std::string(utf8) + "\" after \"" + level.previousKey + "\"")
                .c_str());
    }
    level.previousKey.assign(utf8);
    // Room for the line break, up to six bytes per escaped byte, and four more for the two quotes,
    // the colon and the space.
    char* out = reserve(lineRoom(m_depth) + static_cast<qsizetype>(utf8.size()) * 6 + 4);
    out = putNewLine(out, level.count > 0, m_depth);
    out = putQuoted(out, utf8);
    *out++ = ':';
    *out++ = ' ';
    advance(out);
    ++level.count;
    m_keyPending = true;
}

void JsonWriter::key(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    key(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

char* JsonWriter::putQuoted(char* out, std::string_view utf8)
{
    *out++ = '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are copied unchanged, so UTF-8 passes through as given.
        if (byte < 0x80 && mustEscape[byte]) {
            out = putEscaped(out, escapeOf(byte));
        } else {
            *out++ = c;
        }
    }
    *out++ = '"';
    return out;
}

void JsonWriter::null()
{
    beginValue(false);
    append("null");
}

void JsonWriter::writeBool(bool flag)
{
    beginValue(false);
    append(flag ? "true" : "false");
}

void JsonWriter::value(qint64 number)
{
    beginValue(false);
    // 20 characters hold the longest qint64, -9223372036854775808.
    char* out = reserve(20);
    advance(std::to_chars(out, out + 20, number).ptr);
}

void JsonWriter::value(double number)
{
    // The check comes before beginValue(), so a failure writes nothing and leaves the structure
    // state as it was.
    if (!std::isfinite(number)) {
        throw JsonError(
            QStringLiteral("%1: %2 cannot be written as JSON").arg(where()).arg(number));
    }
    beginValue(false);
    // The shortest round-trip form of a double takes at most 24 characters.
    char* out = reserve(32);
    advance(std::to_chars(out, out + 32, number).ptr);
}

void JsonWriter::value(QStringView text)
{
    beginValue(false);
    // Six bytes for an escaped unit; three for any other unit or, per unit, a surrogate pair.
    char* out = reserve(text.size() * 6 + 2);
    *out++ = '"';
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (mustEscape[unit]) {
                out = putEscaped(out, escapeOf(static_cast<unsigned char>(unit)));
            } else {
                *out++ = static_cast<char>(unit);
            }
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            out = putUtf8(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            out = putUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else {
            // A lone surrogate becomes U+FFFD, three bytes.
            out = putUtf8(out, QChar::ReplacementCharacter);
        }
    }
    *out++ = '"';
    advance(out);
}

void JsonWriter::value(const QDateTime& moment)
{
    // The check comes before beginValue(), so a date that cannot be written leaves the state
    // untouched.
    if (!IsoDate::canFormat(moment)) {
        throw JsonError(QStringLiteral("%1: the date cannot be written").arg(where()));
    }
    beginValue(false);
    char* out = reserve(IsoDate::length + 2);
    *out++ = '"';
    IsoDate::formatTo(moment, out);
    out += IsoDate::length;
    *out++ = '"';
    advance(out);
}

void JsonWriter::value(const QUuid& id)
{
    beginValue(false);
    char* out = reserve(IdText::length + 2);
    *out++ = '"';
    IdText::formatTo(id, out);
    out += IdText::length;
    *out++ = '"';
    advance(out);
}

void JsonWriter::value(const JsonValue& json)
{
    switch (json.type()) {
    case JsonValue::Type::null:
        null();
        return;
    case JsonValue::Type::boolean:
        writeBool(json.boolean());
        return;
    case JsonValue::Type::number:
        if (json.holdsInteger()) {
            value(json.integer());
        } else {
            value(json.number());
        }
        return;
    case JsonValue::Type::string: {
        beginValue(false);
        const QByteArrayView text = json.utf8();
        // The string's bytes are quoted straight from the document's UTF-8, with no QString in
        // between.
        advance(putQuoted(reserve(text.size() * 6 + 2),
                          std::string_view(text.data(), static_cast<std::size_t>(text.size()))));
        return;
    }
    case JsonValue::Type::array:
        beginArray();
        for (const JsonValue& element : json.elements()) {
            value(element);
        }
        endArray();
        return;
    case JsonValue::Type::object:
        break;
    }
    // The members are copied out so they can be sorted without touching the parsed document.
    std::vector<JsonValue::Member> members;
    members.reserve(static_cast<std::size_t>(json.size()));
    for (const JsonValue::Member& member : json.members()) {
        members.push_back(member);
    }
    // Stable, so that of a repeated key the last one comes last and is the one kept.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return std::string_view(a.key.data(), a.key.size()) <
               std::string_view(b.key.data(), b.key.size());
    });
    beginObject();
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Of equal neighbouring keys, only the last is written. Keys a:1, b:2, a:3 sort to a:1,
        // a:3, b:2; a:1 is skipped, then a:3 and b:2 are written.
        if (i + 1 < members.size() && members[i].key == members[i + 1].key) {
            continue;
        }
        key(std::string_view(members[i].key.data(), members[i].key.size()));
        value(members[i].value);
    }
    endObject();
}

QByteArray JsonWriter::finish()
{
    if (!m_done) {
        misuse("the document is not finished");
    }
    // Cuts the buffer's slack down to the bytes written.
    m_out.resize(m_size);
    QByteArray text = std::move(m_out);
    m_out = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    // The depth is already zero after the last close, so only this flag keeps a new document from
    // starting.
    m_done = false;
    return text;
}

} // namespace pendril
