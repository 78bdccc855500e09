#include "ui/timer/MinutesDraft.h"

#include "core/base/Saturating.h"
#include "core/text/DecimalDigits.h"

#include <cmath>

namespace pendril::MinutesDraft {

QString initial(double remainingSeconds)
{
    // std::round rounds halves away from zero; Saturating keeps NaN and huge values defined.
    return QString::number(Saturating::truncated(std::round(remainingSeconds / 60)));
}

QString filtered(QStringView text)
{
    return DecimalDigits::kept(text, maximumDigits);
}

std::optional<qint64> read(QStringView draft)
{
    // The filter keeps three digits; a longer draft did not come through it.
    const std::optional<qint64> minutes = DecimalDigits::read(draft, maximumDigits);
    if (!minutes || *minutes < 1) {
        return std::nullopt;
    }
    return minutes;
}

} // namespace pendril::MinutesDraft
