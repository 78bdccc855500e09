/*
 * Tests code points for being decimal digits by Unicode category and builds the two field
 * operations on that test: kept filters a text down to its leading digits, and read turns an
 * all-digit text into a qint64. Both go through value, so they accept the same characters.
 */
#include "DecimalDigits.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace pendril::DecimalDigits {

int value(char32_t codePoint)
{
    if (QChar::category(codePoint) != QChar::Number_DecimalDigit) {
        return -1;
    }
    return QChar::digitValue(codePoint);
}

QString kept(QStringView text, int maximum)
{
    QString digits;
    int count = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        if (count >= maximum) {
            break;
        }
        if (value(codePoint) >= 0) {
            digits.append(QString::fromUcs4(&codePoint, 1));
            ++count;
        }
    }
    return digits;
}

std::optional<qint64> read(QStringView text, int maximum)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The cap of 18 digits keeps number below 10^18, so number * 10 + digit cannot overflow qint64
    // even when a caller passes a larger maximum.
    const int limit = std::min(maximum, maximumReadable);
    qint64 number = 0;
    int count = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const int digit = value(codePoint);
        if (digit < 0 || ++count > limit) {
            return std::nullopt;
        }
        number = number * 10 + digit;
    }
    return number;
}

} // namespace pendril::DecimalDigits
