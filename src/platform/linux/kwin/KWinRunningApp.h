/*
 * Wraps one app for hiding and showing on KDE Plasma. Each action builds a one-off KWin script for
 * the app's windows and hands it to the shared KWinScripting. The script runs later inside KWin.
 * KWinScripting is held weakly, so an app outliving it can no longer act and reports failure.
 */
#pragma once

#include "KWinScripting.h"
#include "platform/RunningApp.h"

#include <memory>

namespace pendril {

// An app on KDE Plasma, acted on through a short KWin script over the windows of its process
// (or of its window class, where KWin knows no process of them).
class KWinRunningApp : public RunningApp {
public:
    KWinRunningApp(std::weak_ptr<KWinScripting> scripting, qint64 processID, quint64 startTime,
                   std::optional<QString> appID, std::optional<QString> displayName,
                   QString windowClass = {})
        : RunningApp(processID, startTime, std::move(appID), std::move(displayName))
        , m_scripting(std::move(scripting))
        , m_windowClass(std::move(windowClass))
    {
    }

    void hide(HideDone done) override
    {
        // True only means the script was written and sent to KWin; the minimising happens later
        // inside KWin. On false, the message separates a failed send (windows known) from an app
        // with nothing to pick its windows by.
        const bool asked = run(&KWinScripts::minimize);
        if (done) {
            done(asked, asked ? QString()
                        : appWindows().known()
                            ? QStringLiteral("KWin couldn't be asked to run a script")
                            : QStringLiteral("KWin knows neither a process nor a "
                                             "window class of its windows"));
        }
    }
    // As with hide, true only says the script went out; the windows are restored and the topmost
    // activated later, inside KWin.
    bool unhideAndActivate() override { return run(&KWinScripts::activate); }

private:
    using Script = QByteArray (*)(const KWinScripts::CallbackTarget&,
                                  const KWinScripts::AppWindows&, const QString&);

    KWinScripts::AppWindows appWindows() const
    {
        const qint64 pid = processID();
        // The process wins whenever there is one: pid 4321 gives {4321, ""} and the class is
        // ignored; pid 0 with class "foo" gives {0, "foo"}; pid 0 with no class gives windows that
        // known() rejects.
        return {pid > 0 ? pid : 0, pid > 0 ? QString() : m_windowClass};
    }

    bool run(Script script)
    {
        const std::shared_ptr<KWinScripting> scripting = m_scripting.lock();
        const KWinScripts::AppWindows windows = appWindows();
        // Short-circuits in this order, so no script is written when KWinScripting is gone or the
        // windows can't be named. The script is built with runOnce's own name so that it reports
        // scriptFinished under that name.
        return scripting && windows.known() && scripting->runOnce([&](const QString& name) {
            return script(scripting->target(), windows, name);
        });
    }

    std::weak_ptr<KWinScripting> m_scripting;
    QString m_windowClass;
};

} // namespace pendril
