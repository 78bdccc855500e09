#pragma once

#include "core/base/Log.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pendril::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Stops the run on a broken promise of the code under test, so the fuzzer keeps the input.
inline void require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

// Keeps the program's log lines (damaged input is logged) out of the fuzzer's output; a fresh
// one per input, so that nothing piles up.
using QuietLog = Log::Capture;

} // namespace pendril::fuzz
