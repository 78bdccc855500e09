#include "core/text/Punycode.h"

#include <vector>

namespace pendril::Punycode {

namespace {

constexpr int base = 36;
constexpr int tMin = 1;
constexpr int tMax = 26;
constexpr int skew = 38;
constexpr int damp = 700;
constexpr int initialBias = 72;
constexpr char32_t initialN = 128;

char digitText(int digit)
{
    return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

// The label's code points, or none when it holds a lone surrogate.
std::optional<std::vector<char32_t>> scalarValues(QStringView label)
{
    std::vector<char32_t> values;
    values.reserve(static_cast<size_t>(label.size()));
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar unit = label[i];
        if (unit.isHighSurrogate() && i + 1 < label.size() && label[i + 1].isLowSurrogate()) {
            values.push_back(QChar::surrogateToUcs4(unit, label[i + 1]));
            ++i;
        } else if (unit.isSurrogate()) {
            return std::nullopt;
        } else {
            values.push_back(unit.unicode());
        }
    }
    return values;
}

qint64 adapt(qint64 delta, qint64 points, bool first)
{
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    qint64 k = 0;
    while (delta > ((base - tMin) * tMax) / 2) {
        delta /= base - tMin;
        k += base;
    }
    return k + (base - tMin + 1) * delta / (delta + skew);
}

} // namespace

std::optional<QString> encode(QStringView label)
{
    const auto values = scalarValues(label);
    if (!values) {
        return std::nullopt;
    }
    QString output;
    qint64 basicCount = 0;
    for (const char32_t value : *values) {
        if (value < initialN) {
            output.append(QChar(static_cast<char16_t>(value)));
            ++basicCount;
        }
    }
    if (basicCount > 0) {
        output.append(u'-');
    }
    // The overflow checks below keep the rule that a label whose arithmetic would overflow is
    // refused. In 64 bits they cannot trigger: delta restarts at every code point written and
    // stays below 2^22 times the label's length, so overflowing it would take a label of about
    // 2^41 code points, terabytes beyond any string that fits in memory.
    const qint64 total = values->size();

    qint64 n = initialN;
    qint64 delta = 0;
    qint64 bias = initialBias;
    qint64 handled = basicCount;
    while (handled < total) {
        qint64 m = 0x10FFFF + 1;
        for (const char32_t value : *values) {
            if (static_cast<qint64>(value) >= n && static_cast<qint64>(value) < m) {
                m = static_cast<qint64>(value);
            }
        }
        // delta += (m - n) * (handled + 1), refused rather than wrapped.
        qint64 step = 0;
        if (__builtin_mul_overflow(m - n, handled + 1, &step) ||
            __builtin_add_overflow(delta, step, &delta)) {
            return std::nullopt;
        }
        n = m;
        for (const char32_t value : *values) {
            const auto c = static_cast<qint64>(value);
            if (c < n && __builtin_add_overflow(delta, 1, &delta)) {
                return std::nullopt;
            }
            if (c != n) {
                continue;
            }
            qint64 q = delta;
            for (qint64 k = base;; k += base) {
                const qint64 t = k <= bias ? tMin : (k >= bias + tMax ? tMax : k - bias);
                if (q < t) {
                    break;
                }
                output.append(QLatin1Char(digitText(static_cast<int>(t + (q - t) % (base - t)))));
                q = (q - t) / (base - t);
            }
            output.append(QLatin1Char(digitText(static_cast<int>(q))));
            bias = adapt(delta, handled + 1, handled == basicCount);
            delta = 0;
            ++handled;
        }
        if (__builtin_add_overflow(delta, 1, &delta)) {
            return std::nullopt;
        }
        ++n;
    }
    return output;
}

} // namespace pendril::Punycode
