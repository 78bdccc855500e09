/*
 * Keeps defaults in a QHash. setValue replaces any earlier value for the key, remove of an absent
 * key does nothing, and value gives nullopt for a key never set.
 */
#include "core/storage/MemoryDefaults.h"

namespace pendril {

std::optional<DefaultsValue> MemoryDefaults::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        return std::nullopt;
    }
    return *found;
}

void MemoryDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    m_values.insert(key, value);
}

void MemoryDefaults::remove(const QString& key)
{
    m_values.remove(key);
}

} // namespace pendril
