#include "ui/timer/MinutesDraft.h"

#include "core/base/Saturating.h"

#include <QChar>
#include <QList>

#include <cmath>

namespace pendril::MinutesDraft {

namespace {

// Decimal digit value of a code point in any script, or -1. Numeric characters without a digit
// value (fractions, Roman numerals, circled numbers with no decimal value) give -1.
int digitValue(char32_t codePoint)
{
    if (QChar::category(codePoint) != QChar::Number_DecimalDigit) {
        return -1;
    }
    return QChar::digitValue(codePoint);
}

} // namespace

QString initial(double remainingSeconds)
{
    // std::round rounds halves away from zero; Saturating keeps NaN and huge values defined.
    return QString::number(Saturating::truncated(std::round(remainingSeconds / 60)));
}

QString filtered(QStringView text)
{
    QString digits;
    int kept = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        if (kept == maximumDigits) {
            break;
        }
        if (digitValue(codePoint) >= 0) {
            digits.append(QString::fromUcs4(&codePoint, 1));
            ++kept;
        }
    }
    return digits;
}

std::optional<qint64> read(QStringView draft)
{
    if (draft.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    int count = 0;
    for (const char32_t codePoint : draft.toUcs4()) {
        const int digit = digitValue(codePoint);
        // The filter keeps three digits; a longer draft did not come through it.
        if (digit < 0 || ++count > maximumDigits) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (value < 1) {
        return std::nullopt;
    }
    return value;
}

} // namespace pendril::MinutesDraft
