/*
 * Tests how MenuBarLabel turns timer inputs into what the tray item shows. The pure functions come
 * first: content, accessibilityLabel and glyphState, each fed Inputs built by the local helper.
 * Then the equality of Content, which lets the tray skip redraws. The last test drives a real
 * AppModel through the harness and checks that watch reports each change, and that the functions
 * read from the model follow it.
 */
#include "shell/tray/MenuBarLabel.h"

#include "app/AppModelHarness.h"

#include <gtest/gtest.h>

using namespace pendril;
using MenuBarLabel::Inputs;
using Status = MenuBarLabel::Inputs::Status;
using Style = DialGlyph::State::Style;

namespace {

// Defaults: a running-style focus phase of 1500 s with 1499 s left, which formats as 24:59, and
// both icon and time shown. The final false leaves drifting off.
Inputs inputs(Status status, MenuBarDisplay display = MenuBarDisplay::iconAndTime,
              Phase phase = Phase::focus, double remaining = 1499, double duration = 1500)
{
    return {phase, status, remaining, duration, display, false};
}

} // namespace

// Idle always shows the dial and no title, whatever the setting. Otherwise iconOnly drops the
// title and timeOnly drops the image.
TEST(MenuBarLabel, ContentFollowsTheDisplaySettingExceptWhenIdle)
{
    const struct {
        Status status;
        MenuBarDisplay display;
        bool image;
        std::optional<QString> title;
    } cases[] = {
        {Status::idle, MenuBarDisplay::iconAndTime, true, {}},
        {Status::idle, MenuBarDisplay::iconOnly, true, {}},
        {Status::idle, MenuBarDisplay::timeOnly, true, {}},
        {Status::running, MenuBarDisplay::iconAndTime, true, QStringLiteral("24:59")},
        {Status::running, MenuBarDisplay::iconOnly, true, {}},
        {Status::running, MenuBarDisplay::timeOnly, false, QStringLiteral("24:59")},
        {Status::paused, MenuBarDisplay::iconAndTime, true, QStringLiteral("24:59")},
        {Status::paused, MenuBarDisplay::timeOnly, false, QStringLiteral("24:59")},
    };
    for (const auto& c : cases) {
        const MenuBarLabel::Content content = MenuBarLabel::content(inputs(c.status, c.display));
        // Status times ten plus display names the failing row, e.g. 12 for status 1 and display 2.
        SCOPED_TRACE(int(c.status) * 10 + int(c.display));
        EXPECT_EQ(content.image.has_value(), c.image);
        EXPECT_EQ(content.title, c.title);
    }
}

// Idle gives the name alone. Times run m:ss, or h:mm:ss from an hour up (3665 s is 1:01:05), and
// the display setting plays no part.
TEST(MenuBarLabel, AccessibilityLabelNamesPhaseTimeAndState)
{
    const struct {
        Inputs inputs;
        const char* label;
    } cases[] = {
        {inputs(Status::idle), "Pendril"},
        {inputs(Status::running), "Pendril, Focus, 24:59 remaining"},
        {inputs(Status::paused, MenuBarDisplay::iconOnly, Phase::shortBreak, 190, 300),
         "Pendril, Short Break, 3:10 paused"},
        {inputs(Status::paused, MenuBarDisplay::timeOnly, Phase::longBreak, 3665, 5400),
         "Pendril, Long Break, 1:01:05 paused"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarLabel::accessibilityLabel(c.inputs), QLatin1String(c.label));
    }
}

TEST(MenuBarLabel, GlyphStateFollowsProgressPhaseAndStatus)
{
    // Takes the Inputs by value, so the copy gets drifting set and the original stays untouched.
    auto drifting = [](Inputs in) {
        in.drifting = true;
        return in;
    };
    // The fraction is remaining over duration, held to 0..1 (2000 of 1500 gives 1), and a zero
    // duration gives 1. Paused wins over the break style, and idle shows 0.75 with no drift dot.
    const struct {
        const char* what;
        Inputs inputs;
        DialGlyph::State state;
    } cases[] = {
        {"idle, drift never shown", drifting(inputs(Status::idle)), {0.75, Style::idle, false}},
        {"running focus",
         inputs(Status::running, {}, Phase::focus, 375, 1500),
         {0.25, Style::running, false}},
        {"running break",
         inputs(Status::running, {}, Phase::shortBreak, 150, 300),
         {0.5, Style::onBreak, false}},
        {"paused break",
         inputs(Status::paused, {}, Phase::longBreak, 150, 300),
         {0.5, Style::paused, false}},
        {"phase without length",
         inputs(Status::running, {}, Phase::focus, 10, 0),
         {1, Style::running, false}},
        {"more left than the length",
         inputs(Status::running, {}, Phase::focus, 2000, 1500),
         {1, Style::running, false}},
        {"nothing left",
         inputs(Status::running, {}, Phase::focus, 0, 1500),
         {0, Style::running, false}},
        {"drifting",
         drifting(inputs(Status::running, {}, Phase::focus, 750, 1500)),
         {0.5, Style::running, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarLabel::glyphState(c.inputs), c.state) << c.what;
    }
}

TEST(MenuBarLabel, EqualDialsCompareEqualSoTheTrayIsNotRedrawn)
{
    // 1499 s and 1496 s of 1500 lie within one 1/120 step of the dial.
    const auto a =
        MenuBarLabel::content(inputs(Status::running, MenuBarDisplay::iconOnly, {}, 1499));
    const auto b =
        MenuBarLabel::content(inputs(Status::running, MenuBarDisplay::iconOnly, {}, 1496));
    EXPECT_EQ(a, b);
    // 1480 s is 19 s below 1499, more than one 12.5 s step (1500 / 120), so the dial differs.
    EXPECT_NE(a,
              MenuBarLabel::content(inputs(Status::running, MenuBarDisplay::iconOnly, {}, 1480)));
    // The iconOnly content has no title, so adding one must break equality.
    EXPECT_NE(a, (MenuBarLabel::Content{a.image, QStringLiteral("24:59")}));
    // Equal pixels in another image object are another image.
    EXPECT_NE(a, (MenuBarLabel::Content{a.image->copy(), std::nullopt}));
    EXPECT_EQ((MenuBarLabel::Content{std::nullopt, QStringLiteral("1:00")}),
              (MenuBarLabel::Content{std::nullopt, QStringLiteral("1:00")}));
}

TEST(MenuBarLabel, ReadsTheModelAndHearsEveryChangeOfIt)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    QObject context;
    int changes = 0;
    MenuBarLabel::watch(model, &context, [&] { ++changes; });

    EXPECT_EQ(MenuBarLabel::accessibilityLabel(model), QStringLiteral("Pendril"));
    EXPECT_FALSE(MenuBarLabel::content(model).title);

    // The first toggle starts the focus phase from idle at its full 25:00.
    model.engine().toggle();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(MenuBarLabel::accessibilityLabel(model),
              QStringLiteral("Pendril, Focus, 25:00 remaining"));
    EXPECT_EQ(MenuBarLabel::content(model).title, QStringLiteral("25:00"));

    // A drift reported by the guard shows as the dot.
    harness.aids->drift = FocusAids::Drift{nullptr, QStringLiteral("news.example")};
    EXPECT_TRUE(MenuBarLabel::inputs(model).drifting);

    // Paused, no tick comes: a change of the display setting still reaches the label.
    model.engine().toggle();
    // Reset so that the one change counted comes from the setting alone.
    changes = 0;
    model.settings().setMenuBarDisplay(MenuBarDisplay::timeOnly);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(MenuBarLabel::content(model).image);
    EXPECT_EQ(MenuBarLabel::accessibilityLabel(model),
              QStringLiteral("Pendril, Focus, 25:00 paused"));

    // A second passes while paused; after resuming, 60 s more brings the clock to 24:00, so the
    // paused second did not count.
    harness.now = harness.now.addSecs(1);
    model.engine().tick(); // paused: nothing moves
    model.engine().toggle();
    harness.now = harness.now.addSecs(60);
    changes = 0;
    model.engine().tick();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(MenuBarLabel::content(model).title, QStringLiteral("24:00"));
}
