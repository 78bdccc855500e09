/*
 * Keeps views in the order they were added and finds one by exact name with a linear scan,
 * returning null when there is no match. allViews builds the tool's registry by letting each
 * area's register function add its views.
 */
#include "ViewRegistry.h"

namespace pendril::viewshot {

void ViewRegistry::add(ViewEntry entry)
{
    m_entries << std::move(entry);
}

const ViewEntry* ViewRegistry::find(const QString& name) const
{
    for (const ViewEntry& entry : m_entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

ViewRegistry allViews()
{
    ViewRegistry registry;
    registerLookViews(registry);
    registerTimerViews(registry);
    registerTaskViews(registry);
    return registry;
}

} // namespace pendril::viewshot
