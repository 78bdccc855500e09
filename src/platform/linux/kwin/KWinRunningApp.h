#pragma once

#include "KWinScripting.h"
#include "platform/RunningApp.h"

#include <memory>

namespace pendril {

// An app on KDE Plasma, acted on through a short KWin script over the windows of its process.
class KWinRunningApp : public RunningApp {
public:
    KWinRunningApp(std::weak_ptr<KWinScripting> scripting, qint64 processID, quint64 startTime,
                   std::optional<QString> appID, std::optional<QString> displayName)
        : RunningApp(processID, startTime, std::move(appID), std::move(displayName))
        , m_scripting(std::move(scripting))
    {
    }

    void hide(HideDone done) override
    {
        const bool asked = run(&KWinScripts::minimize);
        if (done) {
            done(asked,
                 asked ? QString() : QStringLiteral("KWin couldn't be asked to run a script"));
        }
    }
    bool unhideAndActivate() override { return run(&KWinScripts::activate); }

private:
    using Script = QByteArray (*)(const KWinScripts::CallbackTarget&, qint64, const QString&);

    bool run(Script script)
    {
        const std::shared_ptr<KWinScripting> scripting = m_scripting.lock();
        const qint64 pid = processID();
        return scripting && pid > 0 && scripting->runOnce([&](const QString& name) {
            return script(scripting->target(), pid, name);
        });
    }

    std::weak_ptr<KWinScripting> m_scripting;
};

} // namespace pendril
