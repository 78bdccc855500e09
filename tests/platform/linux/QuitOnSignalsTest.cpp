/*
 * Tests that SIGTERM and SIGINT run the quit callback only once control is back in the event loop.
 * It also checks that a second handler cannot be installed while one is live, and that destroying
 * the handler restores the earlier dispositions.
 */
#include "platform/linux/QuitOnSignals.h"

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
        // A second instance made while the first is live does not install.
        EXPECT_FALSE(QuitOnSignals([] {}).isInstalled());

        ::raise(SIGTERM);
        // raise runs the signal handler before it returns, so zero quits shows that the callback
        // was deferred to the event loop.
        EXPECT_EQ(quits, 0) << "quit ran inside the signal handler";
        ASSERT_TRUE(waitUntil([&quits] { return quits == 1; }));
        ::raise(SIGINT);
        ASSERT_TRUE(waitUntil([&quits] { return quits == 2; }));
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGINT, nullptr, &after);
    // SIGINT goes back to its default disposition.
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

} // namespace
