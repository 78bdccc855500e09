/*
 * Writes and reads ids in the 36-character 8-4-4-4-12 hexadecimal form by hand, taking either
 * UTF-16 or byte text through one template. Parsing turns the 32 hex digits into 16 bytes in order
 * and passes them to QUuid::fromRfc4122. Formatting walks the same digits out of the QUuid fields.
 */
#include "IdText.h"

#include <array>

namespace pendril::IdText {

namespace {

char16_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t unitAt(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

// These are the four dash positions in the 36-character text. The same rule places the dashes when
// writing and checks them when reading.
bool isDash(qsizetype i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

template <typename Text> std::optional<QUuid> parseText(Text text)
{
    if (text.size() != length) {
        return std::nullopt;
    }
    std::array<char, 16> bytes{};
    int nibble = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = unitAt(text, i);
        if (isDash(i)) {
            if (unit != u'-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = hexValue(unit);
        if (value < 0) {
            return std::nullopt;
        }
        // Two digits fill one byte, high nibble first: for "0A" the byte is 0x00 after the first
        // digit and 0x0A after the second.
        bytes[nibble / 2] = static_cast<char>(bytes[nibble / 2] << 4 | value);
        ++nibble;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace

void formatTo(const QUuid& id, char* out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // data1, data2 and data3 together make the first 16 digits, and the shifts from 60 down to 0
    // take them highest first.
    const quint64 head = quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3;
    qsizetype i = 0;
    const auto put = [&](unsigned value) {
        // A dash goes in before any digit that would land on a dash position. After 8 digits, i is
        // 8, so '-' goes at 8 and the ninth digit at 9.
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

std::optional<QUuid> parse(QStringView text)
{
    return parseText(text);
}

std::optional<QUuid> parse(QByteArrayView text)
{
    return parseText(text);
}

} // namespace pendril::IdText
