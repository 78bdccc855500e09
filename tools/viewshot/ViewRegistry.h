#pragma once

#include "core/time/Clock.h"
#include "platform/MotionPreference.h"
#include "ui/look/Theme.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace pendril::viewshot {

// What a view is built from: never the user's data, always the same moment.
struct ViewContext {
    ColorScheme scheme = ColorScheme::light;
    Clock clock;
    const MotionPreference* motion = nullptr;
};

// One view the tool can draw: its fixtures (the first is the default) and how to build it for
// one of them. The widget is drawn at `size` unless the command line asks for another.
struct ViewEntry {
    QString name;
    QStringList fixtures;
    QSize size;
    std::function<QWidget*(const ViewContext& context, const QString& fixture)> make;
};

// The views by name, in the order they were added.
class ViewRegistry {
public:
    void add(ViewEntry entry);
    const ViewEntry* find(const QString& name) const;
    const QList<ViewEntry>& entries() const { return m_entries; }

private:
    QList<ViewEntry> m_entries;
};

// Every view the tool knows. Each area of the views adds its own in a register function.
ViewRegistry allViews();

void registerLookViews(ViewRegistry& registry);
void registerTimerViews(ViewRegistry& registry);
void registerTaskViews(ViewRegistry& registry);

} // namespace pendril::viewshot
