#pragma once

#include "core/storage/MemoryDefaults.h"

namespace pendril::test {

using MemoryDefaults = pendril::MemoryDefaults;

} // namespace pendril::test
