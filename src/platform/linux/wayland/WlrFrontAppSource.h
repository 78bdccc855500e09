#pragma once

#include "WlrToplevels.h"
#include "platform/AppCatalog.h"
#include "platform/FrontAppSource.h"
#include "platform/linux/apps/AppNaming.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace pendril {

// The app in front on a wlroots compositor (sway, labwc, Hyprland, Wayfire, river): the one whose
// toplevel the compositor marks activated. The protocol names no process, so an app is known by
// its app id there, named by the desktop's one rule (AppNaming). Our own windows in front leave
// the app before in front; no toplevel active (the bare desktop) means no app is in front.
//
// The compositor's connection is open only while the source is followed: it would otherwise
// wake the program at every title any window shows.
class WlrFrontAppSource : public FrontAppSource {
    Q_OBJECT

public:
    // ownAppIDs: the app ids our own windows carry there (letter case ignored).
    WlrFrontAppSource(std::shared_ptr<WlrToplevels> toplevels, AppCatalog& catalog,
                      QStringList ownAppIDs, QObject* parent = nullptr);

    bool available() const override { return true; }
    RunningAppPtr frontmost() const override { return m_front; }
    QList<RunningAppPtr> runningApps() override;

protected:
    void followedChanged(bool followed) override;

private:
    void toplevelsChanged();
    bool isOwn(const QString& compositorID) const;
    // One handle per compositor id, so that an app stays the same app from one batch to the next.
    RunningAppPtr appOf(const QString& compositorID);

    std::shared_ptr<WlrToplevels> m_toplevels;
    AppCatalog& m_catalog;
    AppNaming m_naming;
    QStringList m_ownAppIDs;
    QHash<QString, RunningAppPtr> m_apps;
    RunningAppPtr m_front;
};

} // namespace pendril
