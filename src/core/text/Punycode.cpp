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

template <typename Integer> Integer adapt(Integer delta, Integer points, bool first)
{
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    Integer k = 0;
    while (delta > ((base - tMin) * tMax) / 2) {
        delta /= base - tMin;
        k += base;
    }
    return k + (base - tMin + 1) * delta / (delta + skew);
}

} // namespace

template <typename Integer> std::optional<QString> encodeWith(QStringView label)
{
    const auto values = scalarValues(label);
    if (!values) {
        return std::nullopt;
    }
    QString output;
    Integer basicCount = 0;
    for (const char32_t value : *values) {
        if (value < initialN) {
            output.append(QChar(static_cast<char16_t>(value)));
            ++basicCount;
        }
    }
    if (basicCount > 0) {
        output.append(u'-');
    }
    Integer total = 0;
    if (__builtin_add_overflow(values->size(), 0, &total)) {
        return std::nullopt;
    }

    Integer n = initialN;
    Integer delta = 0;
    Integer bias = initialBias;
    Integer handled = basicCount;
    while (handled < total) {
        Integer m = 0x10FFFF + 1;
        for (const char32_t value : *values) {
            if (static_cast<Integer>(value) >= n && static_cast<Integer>(value) < m) {
                m = static_cast<Integer>(value);
            }
        }
        // delta += (m - n) * (handled + 1), refused rather than wrapped.
        Integer step = 0;
        if (__builtin_mul_overflow(m - n, handled + 1, &step) ||
            __builtin_add_overflow(delta, step, &delta)) {
            return std::nullopt;
        }
        n = m;
        for (const char32_t value : *values) {
            const auto c = static_cast<Integer>(value);
            if (c < n && __builtin_add_overflow(delta, 1, &delta)) {
                return std::nullopt;
            }
            if (c != n) {
                continue;
            }
            Integer q = delta;
            for (Integer k = base;; k += base) {
                const Integer t = k <= bias ? tMin : (k >= bias + tMax ? tMax : k - bias);
                if (q < t) {
                    break;
                }
                output.append(QLatin1Char(digitText(static_cast<int>(t + (q - t) % (base - t)))));
                q = (q - t) / (base - t);
            }
            output.append(QLatin1Char(digitText(static_cast<int>(q))));
            bias = adapt<Integer>(delta, handled + 1, handled == basicCount);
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

template std::optional<QString> encodeWith<std::int32_t>(QStringView label);
template std::optional<QString> encodeWith<std::int64_t>(QStringView label);

std::optional<QString> encode(QStringView label)
{
    return encodeWith<std::int64_t>(label);
}

} // namespace pendril::Punycode
