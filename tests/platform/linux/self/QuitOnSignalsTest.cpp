/*
 * Tests QuitOnSignals, which catches SIGTERM, SIGINT and SIGHUP and runs its callback later from
 * the event loop rather than inside the signal handler. When it is destroyed, the earlier
 * dispositions are put back. Only one instance can be installed at a time. The tests raise signals
 * in their own process and turn the event loop with waitUntil and runEventLoop until the callback
 * has run.
 */
#include "platform/linux/self/QuitOnSignals.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace pendril;
using namespace pendril::test;

namespace {

TEST(QuitOnSignals, TermAndIntQuitFromTheEventLoopAndTheOldHandlersComeBack)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        int quits = 0;
        QuitOnSignals handler([&quits] { ++quits; });
        ASSERT_TRUE(handler.isInstalled());
        // A second instance made while the first is alive reports that it is not installed.
        EXPECT_FALSE(QuitOnSignals([] {}).isInstalled());

        ::raise(SIGTERM);
        // The count is still zero straight after raise, which shows the callback waits for the
        // event loop.
        EXPECT_EQ(quits, 0) << "quit ran inside the signal handler";
        ASSERT_TRUE(waitUntil([&quits] { return quits == 1; }));
        ::raise(SIGINT);
        ASSERT_TRUE(waitUntil([&quits] { return quits == 2; }));
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGINT, nullptr, &after);
    // After the handler is gone, SIGINT is expected to be back at its default. This relies on the
    // test process having started with the default disposition.
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// A handler the program had before, which a hang-up must no longer reach.
volatile sig_atomic_t earlierHandlerRan = 0;
void earlierHandler(int)
{
    earlierHandlerRan = 1;
}

TEST(QuitOnSignals, AHangUpQuitsLikeTermUnlessTheProgramWasToldToIgnoreIt)
{
    // A hang-up counts as a quit when something handled it before. If SIGHUP was set to be
    // ignored, it stays ignored and nothing quits.
    const struct {
        const char* what;
        void (*before)(int);
        int quits;
    } cases[] = {
        // The session or the terminal ends.
        {"a handler in place", earlierHandler, 1},
        // Started to outlive its terminal (nohup): it goes on.
        {"ignored", SIG_IGN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct sigaction before {};
        before.sa_handler = c.before;
        sigemptyset(&before.sa_mask);
        struct sigaction saved {};
        // The disposition found before the case is saved here and restored at the end, so the
        // cases do not affect each other.
        sigaction(SIGHUP, &before, &saved);
        earlierHandlerRan = 0;
        {
            int quits = 0;
            QuitOnSignals handler([&quits] { ++quits; });
            ASSERT_TRUE(handler.isInstalled());
            ::raise(SIGHUP);
            if (c.quits > 0) {
                ASSERT_TRUE(waitUntil([&quits] { return quits == 1; }));
            } else {
                runEventLoop(50);
            }
            EXPECT_EQ(quits, c.quits);
            // In neither case may the earlier handler run while QuitOnSignals is installed.
            EXPECT_EQ(earlierHandlerRan, 0);
        }
        struct sigaction after {};
        sigaction(SIGHUP, nullptr, &after);
        // On destruction, the handler or ignore that was set up for the case comes back.
        EXPECT_EQ(after.sa_handler, c.before);
        sigaction(SIGHUP, &saved, nullptr);
    }
}

} // namespace
