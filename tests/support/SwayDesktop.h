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
public:
    // The compositor's process (its IPC socket is named after it), for a test that stalls it.
    static qint64 compositorPid()
    {
        return qEnvironmentVariable("SWAYSOCK").section(u'.', -2, -2).toLongLong();
    }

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
        return start({QStringLiteral("--app-id=") + appID, QStringLiteral("--title=") + title,
                      QStringLiteral("sleep"), QStringLiteral("600")},
                     "\"name\": \"" + title.toUtf8() + '"');
    }

    // Opens a window whose title changes ten times a second ("tick 1", "tick 2"...), as a
    // terminal's or a browser tab's with a clock does, and waits until sway shows it.
    bool openTicking(const QString& appID)
    {
        return start({QStringLiteral("--app-id=") + appID, QStringLiteral("sh"),
                      QStringLiteral("-c"),
                      QStringLiteral("i=0; while :; do i=$((i+1)); printf '\\033]2;tick %s\\007' "
                                     "$i; sleep 0.1; done")},
                     "\"app_id\": \"" + appID.toUtf8() + '"');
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
    bool start(const QStringList& arguments, const QByteArray& shown)
    {
        auto window = std::make_unique<QProcess>();
        window->setStandardOutputFile(QProcess::nullDevice());
        window->setStandardErrorFile(QProcess::nullDevice());
        window->start(QStringLiteral("foot"), arguments);
        if (!window->waitForStarted(20000)) {
            return false;
        }
        m_windows.push_back(std::move(window));
        return waitUntil(
            [&shown] {
                return swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).contains(shown);
            },
            20000);
    }

    std::vector<std::unique_ptr<QProcess>> m_windows;
};

} // namespace pendril::test
