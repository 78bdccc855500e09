#pragma once

#include "WlrToplevels.h"
#include "platform/RunningApp.h"

#include <memory>

namespace pendril {

// An app on a wlroots compositor, known by the app id its toplevels carry there (the protocol
// names no process). Hiding minimises each of its toplevels where the compositor does that.
class WlrRunningApp : public RunningApp {
public:
    WlrRunningApp(std::shared_ptr<WlrToplevels> toplevels, QString compositorID,
                  std::optional<QString> appID, std::optional<QString> displayName)
        : RunningApp(0, 0, std::move(appID), std::move(displayName))
        , m_toplevels(std::move(toplevels))
        , m_compositorID(std::move(compositorID))
    {
    }

    // False where the compositor does not minimise (sway), the app has no toplevel, or the
    // compositor does not answer in time.
    void hide(HideDone done) override
    {
        m_toplevels->setMinimized(m_compositorID, true, [done = std::move(done)](bool hidden) {
            if (done) {
                done(hidden, hidden ? QString()
                                    : QStringLiteral("the compositor left its windows shown (it "
                                                     "doesn't minimise windows, or didn't answer "
                                                     "in time)"));
            }
        });
    }
    bool unhideAndActivate() override { return m_toplevels->activate(m_compositorID); }

private:
    std::shared_ptr<WlrToplevels> m_toplevels;
    QString m_compositorID;
};

} // namespace pendril
