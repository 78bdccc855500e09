#pragma once

// A desktop for tests inside a headless sway of their own (support/run-in-sway). The apps are
// foot terminals, each window with the app id and the title a test gives; swaymsg moves the
// focus as a user's keys would.

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

namespace pendril::test {

class SwayDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK"))
            << "no compositor: run under support/run-in-sway";
    }

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& window : m_windows) {
            window->kill();
            window->waitForFinished(20000);
        }
    }

    // Opens a window and waits until sway shows it; false when it never came.
    bool open(const QString& appID, const QString& title)
    {
        auto window = std::make_unique<QProcess>();
        window->setStandardOutputFile(QProcess::nullDevice());
        window->setStandardErrorFile(QProcess::nullDevice());
        window->start(QStringLiteral("foot"),
                      {QStringLiteral("--app-id=") + appID, QStringLiteral("--title=") + title,
                       QStringLiteral("sleep"), QStringLiteral("600")});
        if (!window->waitForStarted(20000)) {
            return false;
        }
        m_windows.push_back(std::move(window));
        const QByteArray shown = "\"name\": \"" + title.toUtf8() + '"';
        return waitUntil(
            [&shown] {
                return swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).contains(shown);
            },
            20000);
    }

    // Moves the focus to the window with this title.
    static bool focus(const QString& title)
    {
        return !swaymsg({QStringLiteral("[title=\"^%1$\"] focus").arg(title)}).isEmpty();
    }

    // What swaymsg printed, or nothing when it failed.
    static QByteArray swaymsg(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("swaymsg"), arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            return {};
        }
        return process.readAllStandardOutput();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

} // namespace pendril::test
