#pragma once

#include "FormButton.h"
#include "platform/RunningApp.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;

namespace pendril {

class AppCatalog;
class AppIdentity;
class AppSettings;

// "Add App", the last row of the distracting apps: installed common distractions not yet
// listed, the apps open now, and "Choose from Applications…". Every choice goes to `add`,
// which decides; the menu never edits the settings itself.
class AddAppMenu : public FormButton {
    Q_OBJECT

public:
    struct Sources {
        const AppCatalog* catalog = nullptr;
        // The apps running now, as the desktop reports them; null or empty where it cannot
        // (a Wayland session).
        std::function<QList<RunningAppPtr>()> runningApps;
        // Keeps the running apps followed while the interest it gives lives (the menu's life):
        // where following costs, the desktop is followed only while the menu can show them.
        std::function<std::shared_ptr<void>()> followRunningApps;
        // This process, never offered.
        qint64 ownProcessID = 0;
        // Runs the chooser; the picked ids in order, nothing when cancelled.
        std::function<QStringList()> chooseApps;
    };

    AddAppMenu(AppSettings& settings, AppIdentity& identity, Sources sources,
               std::function<void(const QString&)> add, QWidget* parent = nullptr);

    // The installed common distractions not listed, in their list's order.
    QStringList common() const;
    // The running apps' ids not listed, one per app, sorted by shown name (stable).
    QStringList running() const;
    // Fills the menu anew from the current list and the running apps.
    void rebuild();
    // Runs the chooser and adds each picked app in order.
    void choose();

private:
    void addItem(const QString& appID);
    void addHeading(const QString& text);

    AppSettings& m_settings;
    AppIdentity& m_identity;
    Sources m_sources;
    std::function<void(const QString&)> m_add;
    QMenu* m_menu;
    std::shared_ptr<void> m_following;
};

} // namespace pendril
