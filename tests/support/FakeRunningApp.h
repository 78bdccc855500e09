#pragma once

#include "platform/RunningApp.h"

#include <QStringList>

#include <memory>

namespace pendril::test {

// An app handle that records what was asked of it and answers as told.
class FakeRunningApp : public RunningApp {
public:
    using RunningApp::RunningApp;

    // "hide", "unhideAndActivate", in order.
    QStringList calls;
    bool hideWorks = true;
    bool unhideWorks = true;

    bool hide() override
    {
        calls << QStringLiteral("hide");
        return hideWorks;
    }
    bool unhideAndActivate() override
    {
        calls << QStringLiteral("unhideAndActivate");
        return unhideWorks;
    }
};

inline std::shared_ptr<FakeRunningApp> makeApp(qint64 pid, std::optional<QString> appID,
                                               std::optional<QString> name = std::nullopt,
                                               quint64 startTime = 1000)
{
    return std::make_shared<FakeRunningApp>(pid, startTime, std::move(appID), std::move(name));
}

} // namespace pendril::test
