#include "shell/windows/WindowFrame.h"

#include "shell/windows/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

#include <vector>

using namespace pendril;

namespace {

// Handles what is posted: the queued placing and the moves it makes.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
    }
}

// What reaches the program as the window manager frames a shown window, in the order it comes.
enum class Step { frame, move, expose, activate };

// A window manager that frames the window once told to, with a title bar; Qt learns of the frame
// only from the native window, as on X11.
struct LateFrame {
    QMargins drawn;
    const QMargins titled{4, 22, 4, 4};

    void drive(QWidget& window, Step step)
    {
        QWindow* native = window.windowHandle();
        switch (step) {
        case Step::frame:
            drawn = titled;
            break;
        case Step::move:
            // A window manager may shift a window it frames (here off a cascade's column).
            native->setPosition(native->position() + QPoint(10, 0));
            settle();
            break;
        case Step::expose: {
            QExposeEvent expose(QRegion(QRect(QPoint(), native->size())));
            QCoreApplication::sendEvent(native, &expose);
            break;
        }
        case Step::activate: {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&window, &activate);
            break;
        }
        }
    }
};

} // namespace

// A window placed before the window manager said what frame it gets (its answer came late) is
// placed once more when framed, whatever the order of the framing, the move, the exposure and the
// activation; later moves are the user's. The offscreen platform activates a window as it shows
// it, so here, as on a busy machine, the frame always comes after a first activation.
TEST(WindowFrame, AFrameLearnedLateMovesTheWindowIntoTheFreeAreaOnce)
{
    const QRect free(0, 24, 1440, 876);
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"framed, moved, then activated again", {Step::frame, Step::move, Step::activate}},
        {"activated, then framed and moved", {Step::activate, Step::frame, Step::move}},
        {"framed in place, then activated", {Step::frame, Step::activate}},
        {"activated, framed, then exposed", {Step::activate, Step::frame, Step::expose}},
    };
    for (const auto& c : cases) {
        LateFrame wm;
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.resize(400, 300);
        int placings = 0;
        WindowFrame* frame = nullptr;
        frame = new WindowFrame(window, [&] {
            ++placings;
            frame->moveTo(WindowPlacement::keptInside(frame->frame(), free).topLeft());
        });
        frame->drawn = [&wm](const QWidget&) { return wm.drawn; };
        ASSERT_TRUE(frame->margins().isNull()) << c.what;
        frame->moveTo(free.topLeft());
        window.show();
        settle();
        for (const Step step : c.steps) {
            wm.drive(window, step);
        }
        settle();

        EXPECT_EQ(placings, 1) << c.what;
        EXPECT_EQ(frame->margins(), wm.titled) << c.what;
        EXPECT_TRUE(free.contains(frame->frame())) << c.what;
        EXPECT_EQ(frame->frame().top(), free.top()) << c.what;

        // The user's move afterwards, even up under the panel, stays.
        window.move(100, 0);
        settle();
        for (const Step step : {Step::expose, Step::activate}) {
            wm.drive(window, step);
        }
        settle();
        EXPECT_EQ(placings, 1) << c.what;
        EXPECT_EQ(frame->frame().topLeft(), QPoint(96, -22)) << c.what;
    }
}

// The window manager frames a window anew at each showing. On the way its new frame may sit at
// the screen's corner, and at a re-show the frame measured around the window may be one it has
// made but not yet sized (narrower than the window: sides below nothing). Neither is where the
// window goes nor the frame it gets: the window is placed again only on the real frame, and then
// where it was placed.
TEST(WindowFrame, TheFramingsPassageIsNotTakenForTheWindowsPlaceOrFrame)
{
    const QRect free(0, 24, 1440, 876);
    const QPoint meant(300, 200);
    const struct {
        const char* what;
        // Framed at an earlier showing, so the frame is known as the window shows again.
        bool shownBefore;
        // What the program measures of the frame while the window passes the corner.
        QMargins passing;
        int placings;
    } cases[] = {
        {"first showing, its frame learned once the window is in a frame at the corner", false,
         QMargins(), 1},
        {"shown again, a frame not yet sized measured at the corner", true,
         QMargins(0, 0, 1 - 400, 1 - 300), 0},
    };
    for (const auto& c : cases) {
        LateFrame wm;
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.resize(400, 300);
        int placings = 0;
        // Where the program last asked for the frame to go.
        QPoint asked;
        WindowFrame* frame = nullptr;
        frame = new WindowFrame(window, [&] {
            ++placings;
            asked = WindowPlacement::keptInside(frame->frame(), free).topLeft();
            frame->moveTo(asked);
        });
        frame->drawn = [&wm](const QWidget&) { return wm.drawn; };
        if (c.shownBefore) {
            wm.drawn = wm.titled;
            window.show();
            settle();
            window.hide();
            settle();
            // The window manager let go of the window as it was hidden.
            wm.drawn = QMargins();
            placings = 0;
        }
        asked = meant;
        frame->moveTo(meant);
        window.show();
        settle();

        wm.drawn = c.passing;
        window.windowHandle()->setPosition(0, 0);
        settle();
        wm.drawn = wm.titled;
        wm.drive(window, Step::activate);
        settle();

        EXPECT_EQ(placings, c.placings) << c.what;
        EXPECT_EQ(asked, meant) << c.what;
        EXPECT_EQ(frame->margins(), wm.titled) << c.what;
        if (c.placings > 0) {
            EXPECT_EQ(frame->frame().topLeft(), meant) << c.what;
        }
    }
}
