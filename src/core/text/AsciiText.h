#pragma once

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace pendril {

// The text as bytes when it is exactly N characters, all of them ASCII; none otherwise. Lets the
// fixed written forms (dates, ids) have one parser, over bytes.
template <std::size_t N> std::optional<std::array<char, N>> asciiBytes(QStringView text)
{
    if (static_cast<std::size_t>(text.size()) != N) {
        return std::nullopt;
    }
    std::array<char, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const char16_t unit = text[static_cast<qsizetype>(i)].unicode();
        if (unit > 0x7F) {
            return std::nullopt;
        }
        bytes[i] = static_cast<char>(unit);
    }
    return bytes;
}

} // namespace pendril
