#include "shell/popover/PopoverDismissal.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

constexpr qint64 retoggle = PopoverDismissal::retoggleGuardMs;
constexpr qint64 pressGuard = PopoverDismissal::pressGuardMs;
constexpr qint64 settle = PopoverDismissal::settleMs;

// The rules on a clock the test moves.
struct Rules {
    qint64 now = 5000;
    PopoverDismissal dismissal{[this] { return now; }};
};

// What the desktop tells while the panel is open.
enum class Event { otherWindow, noWindow, focusLoss, press };

bool closes(const PopoverDismissal& dismissal, Event event)
{
    switch (event) {
    case Event::otherWindow:
        return dismissal.activationCloses(0x1e00007);
    case Event::noWindow:
        return dismissal.activationCloses(0);
    case Event::focusLoss:
        return dismissal.focusLossCloses();
    case Event::press:
        return dismissal.pressCloses();
    }
    return false;
}

} // namespace

TEST(PopoverDismissal, WhatClosesTheOpenPanelDependsOnHowLongAgoItOpenedOrCameForward)
{
    // Each case: the panel opens; then, at the same moment, a click may bring it from under the
    // main window, one of the program's windows may become active, the main window may take the
    // focus again; `after` milliseconds later the desktop tells the event.
    const struct {
        const char* what;
        bool ownActive;
        bool broughtForward;
        bool behindAgain;
        qint64 after;
        Event event;
        bool closes;
    } cases[] = {
        // Just opened from the item's menu: the desktop handing the focus back as it closes.
        {"another window, just opened", false, false, false, settle - 1, Event::otherWindow, false},
        {"no window, just opened", false, false, false, settle - 1, Event::noWindow, false},
        {"another window, settled", false, false, false, settle, Event::otherWindow, true},
        {"no window, settled", false, false, false, settle, Event::noWindow, true},
        {"another window once ours was active", true, false, false, 0, Event::otherWindow, true},
        {"no window once ours was active", true, false, false, 0, Event::noWindow, true},
        {"focus lost at once", false, false, false, 0, Event::focusLoss, true},
        {"press at once", false, false, false, 0, Event::press, true},
        // Brought from under the main window: the desktop passes the focus through none.
        {"no window, coming forward", true, true, false, settle - 1, Event::noWindow, false},
        {"focus lost, coming forward", true, true, false, settle - 1, Event::focusLoss, false},
        {"another window, coming forward", true, true, false, 0, Event::otherWindow, true},
        {"another window, coming forward, before ours was active", false, true, false, settle - 1,
         Event::otherWindow, false},
        {"no window, come forward", true, true, false, settle, Event::noWindow, true},
        {"focus lost, come forward", true, true, false, settle, Event::focusLoss, true},
        // The press of the click that brought it forward, told after the click.
        {"the click's own press", true, true, false, retoggle - 1, Event::press, false},
        {"a later press", true, true, false, retoggle, Event::press, true},
        // Under the main window again: no longer on its way forward.
        {"focus lost, behind again", true, true, true, 0, Event::focusLoss, true},
        {"no window, behind again", true, true, true, 0, Event::noWindow, true},
        {"press, behind again", true, true, true, 0, Event::press, true},
    };
    for (const auto& c : cases) {
        Rules rules;
        PopoverDismissal& dismissal = rules.dismissal;
        dismissal.opened();
        if (c.broughtForward) {
            // Under the main window, then a click on the item: placed again and forward.
            dismissal.setBehindMainWindow(true);
            dismissal.opened();
            dismissal.broughtForward();
        }
        if (c.ownActive) {
            dismissal.ownWindowActive();
        }
        if (c.behindAgain) {
            dismissal.setBehindMainWindow(true);
        }
        rules.now += c.after;
        EXPECT_EQ(closes(dismissal, c.event), c.closes) << c.what;
    }
}

TEST(PopoverDismissal, TheItemsClickAfterAClosingOpensThePanelOnlyOnceTheGuardIsOver)
{
    enum class Closed { byFocusLoss, byPress };
    const struct {
        const char* what;
        Closed closed;
        bool behindMainWindow;
        // A press came between the closing and the click: the click is a new one.
        bool pressBetween;
        qint64 after;
        bool opens;
    } cases[] = {
        // The click that took the focus away, on the item.
        {"focus lost, the click that took it", Closed::byFocusLoss, false, false, retoggle - 1,
         false},
        {"focus lost, a later click", Closed::byFocusLoss, false, false, retoggle, true},
        // Under the main window the panel looked closed: the click is meant to bring it.
        {"focus lost from behind the main window", Closed::byFocusLoss, true, false, 0, true},
        // The press on the item, whose click the tray may send late.
        {"a press outside, its late click", Closed::byPress, false, false, pressGuard - 1, false},
        {"a press outside, a click long after", Closed::byPress, false, false, pressGuard, true},
        {"a press outside, then another press", Closed::byPress, false, true, 0, true},
        {"a press outside from behind the main window", Closed::byPress, true, false, 0, true},
    };
    for (const auto& c : cases) {
        Rules rules;
        PopoverDismissal& dismissal = rules.dismissal;
        dismissal.opened();
        dismissal.setBehindMainWindow(c.behindMainWindow);
        if (c.closed == Closed::byFocusLoss) {
            dismissal.closingForFocusLoss();
            EXPECT_FALSE(dismissal.awaitingPress()) << c.what;
        } else {
            // Only a guard that lasts until the next press wants the presses heard.
            EXPECT_EQ(dismissal.closingForPress(), !c.behindMainWindow) << c.what;
            EXPECT_EQ(dismissal.awaitingPress(), !c.behindMainWindow) << c.what;
        }
        if (c.pressBetween) {
            dismissal.pressedWhileClosed();
            EXPECT_FALSE(dismissal.awaitingPress()) << c.what;
        }
        rules.now += c.after;
        EXPECT_EQ(dismissal.clickOpens(), c.opens) << c.what;
        // The guard holds off one click: the next opens the panel at once.
        EXPECT_TRUE(dismissal.clickOpens()) << c.what;
        EXPECT_FALSE(dismissal.awaitingPress()) << c.what;
    }
}

TEST(PopoverDismissal, OpeningAgainForgetsTheWayForwardAndThePressGuard)
{
    Rules rules;
    PopoverDismissal& dismissal = rules.dismissal;
    dismissal.opened();
    dismissal.ownWindowActive();
    dismissal.setBehindMainWindow(true);
    EXPECT_TRUE(dismissal.behindMainWindow());
    dismissal.opened();
    dismissal.broughtForward();
    EXPECT_FALSE(dismissal.behindMainWindow()) << "floating over the main window again";
    EXPECT_FALSE(dismissal.focusLossCloses());

    // Opened from the menu while coming forward: an ordinary opening, whose focus loss closes
    // it, and whose press guard from before is gone.
    ASSERT_TRUE(dismissal.closingForPress());
    dismissal.opened();
    EXPECT_TRUE(dismissal.focusLossCloses());
    EXPECT_TRUE(dismissal.pressCloses());
    EXPECT_FALSE(dismissal.awaitingPress());
}
