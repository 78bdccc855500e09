#pragma once

#include "support/MemoryDefaults.h"

namespace pendril::test {

// Defaults in memory that count every write, so a pane test sees a value written back.
class CountingDefaults : public MemoryDefaults {
public:
    int writes = 0;
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        ++writes;
        MemoryDefaults::setValue(key, value);
    }
};

} // namespace pendril::test
