#pragma once

#include "core/storage/Defaults.h"

#include <QHash>

namespace pendril {

// Defaults kept in memory only: for tests, benchmarks and the view tool, which must never read
// or write the user's settings.
class MemoryDefaults : public Defaults {
public:
    std::optional<DefaultsValue> value(const QString& key) const override;
    bool contains(const QString& key) const override { return m_values.contains(key); }
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

    const QHash<QString, DefaultsValue>& values() const { return m_values; }

private:
    QHash<QString, DefaultsValue> m_values;
};

} // namespace pendril
