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

void ViewRegistry::addPaneFixture(PaneFixture fixture)
{
    m_paneFixtures << std::move(fixture);
}

const PaneFixture* ViewRegistry::findPaneFixture(const QString& name) const
{
    for (const PaneFixture& fixture : m_paneFixtures) {
        if (fixture.name == name) {
            return &fixture;
        }
    }
    return nullptr;
}

ViewRegistry allViews()
{
    ViewRegistry registry;
    registerLookViews(registry);
    registerPopoverViews(registry);
    registerProgressViews(registry);
    registerTimerViews(registry);
    registerWindowViews(registry);
    registerGoalsViews(registry);
    registerStatsViews(registry);
    registerTaskViews(registry);
    registerSettingsPaneViews(registry);
    return registry;
}

} // namespace pendril::viewshot
