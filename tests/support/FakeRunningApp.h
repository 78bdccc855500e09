#pragma once

#include "platform/RunningApp.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace pendril::test {

// An app handle that records what was asked of it and answers as told.
class FakeRunningApp : public RunningApp {
public:
    using RunningApp::RunningApp;

    // "hide", "unhideAndActivate", in order.
    QStringList calls;
    bool hideWorks = true;
    bool unhideWorks = true;

    void hide(HideDone done) override
    {
        calls << QStringLiteral("hide");
        if (done) {
            done(hideWorks, hideWorks ? QString() : QStringLiteral("the desktop ignores it"));
        }
    }
    bool unhideAndActivate() override
    {
        calls << QStringLiteral("unhideAndActivate");
        return unhideWorks;
    }
};

// An app whose desktop answers a hide only when the test says, as a compositor does.
class LateHidingApp : public RunningApp {
public:
    using RunningApp::RunningApp;

    void hide(HideDone done) override { m_pending = std::move(done); }
    bool unhideAndActivate() override { return true; }

    // Gives the answer to the hide asked last.
    void answer(bool hidden)
    {
        if (m_pending) {
            std::exchange(m_pending, nullptr)(hidden,
                                              hidden ? QString() : QStringLiteral("it said no"));
        }
    }

private:
    HideDone m_pending;
};

// What hide() told, when it told it before returning; none when it has not told yet.
inline std::optional<bool> hideAnswer(RunningApp& app)
{
    std::optional<bool> hidden;
    app.hide([&hidden](bool answer, const QString&) { hidden = answer; });
    return hidden;
}

inline std::shared_ptr<FakeRunningApp> makeApp(qint64 pid, std::optional<QString> appID,
                                               std::optional<QString> name = std::nullopt,
                                               quint64 startTime = 1000)
{
    return std::make_shared<FakeRunningApp>(pid, startTime, std::move(appID), std::move(name));
}

} // namespace pendril::test
