/*
 * Converts ids between QUuid and the 36-character 8-4-4-4-12 form. Parsing checks the length and
 * the four dashes, reads sixteen hex pairs through a lookup table, and packs the bytes into
 * QUuid's fields, most significant first. Formatting walks the same layout back, and the QString
 * parse only narrows ASCII text to bytes before using the byte parse.
 */
#include "core/text/IdText.h"

#include "core/text/AsciiText.h"

#include <array>

namespace pendril::IdText {

namespace {

bool isDash(qsizetype i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// Filled at compile time: each ASCII digit or letter a to f, of either case, maps to its value and
// every other entry to -1, so one lookup both checks and converts.
constexpr std::array<signed char, 128> hexValues = [] {
    std::array<signed char, 128> values{};
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                    : -1);
    }
    return values;
}();

int hexValue(char c)
{
    const auto unit = static_cast<unsigned char>(c);
    return unit < hexValues.size() ? hexValues[unit] : -1;
}

} // namespace

std::optional<QUuid> parse(QByteArrayView text)
{
    // Where each of the sixteen bytes begins in the text.
    static constexpr std::array<qsizetype, 16> starts{0,  2,  4,  6,  9,  11, 14, 16,
                                                      19, 21, 24, 26, 28, 30, 32, 34};
    if (text.size() != length || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return std::nullopt;
    }
    std::array<uchar, 16> bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const int high = hexValue(text[starts[k]]);
        const int low = hexValue(text[starts[k] + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[k] = static_cast<uchar>(high << 4 | low);
    }
    // Joins count bytes most significant first: bytes 0 to 3 give data1, 4 and 5 give data2, 6 and
    // 7 give data3, and bytes 8 to 15 go to data4 unchanged.
    const auto word = [&bytes](std::size_t from, std::size_t count) {
        uint value = 0;
        for (std::size_t k = from; k < from + count; ++k) {
            value = value << 8 | bytes[k];
        }
        return value;
    };
    return QUuid(word(0, 4), static_cast<ushort>(word(4, 2)), static_cast<ushort>(word(6, 2)),
                 bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                 bytes[15]);
}

std::optional<QUuid> parse(QStringView text)
{
    const auto bytes = asciiBytes<length>(text);
    return bytes ? parse(QByteArrayView(bytes->data(), length)) : std::nullopt;
}

void formatTo(const QUuid& id, char* out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // data1, data2 and data3 fill exactly 64 bits and give the first 16 digits, 4 bits at a time
    // from shift 60 down to 0; data4 then gives the last 16, high nibble first.
    const quint64 head = quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3;
    qsizetype i = 0;
    const auto put = [&](unsigned value) {
        // The dash check runs before each digit, so dashes land at positions 8, 13, 18 and 23 and
        // the 32 digits and 4 dashes fill exactly length bytes.
        if (isDash(i)) {
            out[i++] = '-';
        }
        out[i++] = digits[value & 0xF];
    };
    for (int shift = 60; shift >= 0; shift -= 4) {
        put(static_cast<unsigned>(head >> shift));
    }
    for (const uchar byte : id.data4) {
        put(byte >> 4);
        put(byte);
    }
}

QString format(const QUuid& id)
{
    char text[length];
    formatTo(id, text);
    return QString::fromLatin1(text, length);
}

} // namespace pendril::IdText
