#pragma once

#include "app/Pane.h"
#include "core/records/Changelog.h"
#include "core/time/Clock.h"
#include "platform/CalendarStore.h"
#include "platform/MotionPreference.h"
#include "ui/look/Theme.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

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

// What the main window is drawn from when it shows a pane: a fresh user's state in temporary
// folders, with fakes for the services. A pane fixture changes what it needs.
struct PaneSetup {
    // Files planted in the temporary data folder before the model starts, by file name.
    QMap<QString, QByteArray> dataFiles;
    // Settings stored before the model starts, as --set gives them ("KEY=VALUE").
    QStringList settings;
    // What What's New shows; the program's own notes unless replaced.
    QList<ChangelogEntry> releaseNotes;
    // Whether an update controller exists, and whether it lets a check start.
    bool updateController = false;
    bool canCheckForUpdates = true;
    // The login item's state.
    bool launchesAtLogin = false;
    // The program's desktop-file id; none disables launching at login.
    std::optional<QString> desktopFileId = QStringLiteral("pendril");
    // The names the shortcuts tool lists.
    QStringList shortcuts;
    // The calendars the calendar store holds (it grants access and has no events).
    QList<CalendarStore::CalendarInfo> calendars;
    // Done to the shown window just before it is drawn: open a group, scroll to a section.
    std::function<void(QWidget& window)> arrange;
};

// A named starting point for the panes.
struct PaneFixture {
    QString name;
    std::function<void(PaneSetup& setup)> prepare;
};

// The views by name, in the order they were added, and the panes' fixtures.
class ViewRegistry {
public:
    void add(ViewEntry entry);
    const ViewEntry* find(const QString& name) const;
    const QList<ViewEntry>& entries() const { return m_entries; }

    void addPaneFixture(PaneFixture fixture);
    const PaneFixture* findPaneFixture(const QString& name) const;
    const QList<PaneFixture>& paneFixtures() const { return m_paneFixtures; }

private:
    QList<ViewEntry> m_entries;
    QList<PaneFixture> m_paneFixtures;
};

// The pane's name on the command line ("general", "whatsNew"), and back.
QString paneName(Pane pane);
std::optional<Pane> paneNamed(const QString& name);

// The whole main window on `pane`, drawn from the setup; or an error line (a bad --set).
std::variant<QWidget*, QString> makePaneWindow(const ViewContext& context, Pane pane,
                                               const PaneSetup& setup);

// Every view the tool knows. Each area of the views adds its own in a register function.
ViewRegistry allViews();

void registerGoalsViews(ViewRegistry& registry);
void registerLookViews(ViewRegistry& registry);
void registerPopoverViews(ViewRegistry& registry);
void registerProgressViews(ViewRegistry& registry);
void registerTimerViews(ViewRegistry& registry);
void registerWindowViews(ViewRegistry& registry);
void registerStatsViews(ViewRegistry& registry);
void registerTaskViews(ViewRegistry& registry);
void registerSettingsPaneViews(ViewRegistry& registry);

} // namespace pendril::viewshot
