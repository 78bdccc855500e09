/*
 * Paints a real TimerFace and measures the pixels. The fixture fills an image with the scheme's
 * surface colour, renders the face over it, and reads "ink" as the lightness difference at a
 * point, so the same thresholds hold in light and dark. Points on the ring come from `onRing`, and
 * points on the bar from `layoutFor`. Other checks read the face's parts directly: the state, the
 * clock, the glyph, the dashes and the shown progress. The tests that watch animations turn
 * `SpringAnimation`'s land-at-once flag off, and set it back when they finish.
 */
#include "ui/timer/TimerFace.h"

#include "ApplicationScheme.h"
#include "core/records/DurationPreset.h"
#include "settings/AppSettings.h"
#include "support/MemoryDefaults.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"
#include "ui/timer/CycleDashes.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/PhaseGlyph.h"
#include "ui/timer/TimeText.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

using pendril::AppSettings;
using pendril::ColorScheme;
using pendril::CycleDashes;
using pendril::EditableTime;
using pendril::PhaseGlyph;
using pendril::ProgressAnimation;
using pendril::TimerFaceState;
using pendril::TimerFaceValues;
using pendril::TimerStyle;
namespace Theme = pendril::Theme;
using pendril::rawValue;

namespace {

// Renders widgets over the surface of a scheme and measures how far a pixel stands out from it.
class TimerFace : public testing::Test {
protected:
    // Draws `widget` under `scheme` and records that scheme's surface colour, which `ink` later
    // compares against.
    QImage render(QWidget& widget, ColorScheme scheme)
    {
        // Kept alive through the render, so the widget paints in the scheme passed in.
        const pendril::test::ApplicationScheme applied(scheme);
        m_surface = Theme::color(Theme::Role::surface, scheme);
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        // Untouched pixels keep the surface colour and so read as zero ink.
        image.fill(m_surface);
        // Only DrawChildren is passed, without the window-background flag, so the widget paints
        // over the surface fill instead of its own background.
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    // 0 for the surface itself, 1 for full ink of the opposite lightness.
    double ink(const QImage& image, QPointF point) const
    {
        const QColor pixel = image.pixelColor(point.toPoint());
        // Black on a white surface gives 1. A pixel in the surface's own colour gives 0.
        return std::abs(pixel.lightnessF() - m_surface.lightnessF());
    }

    // Values for a running timer: 900 seconds left, second session of the cycle, with the given
    // style and share.
    TimerFaceValues running(TimerStyle style, double progress)
    {
        TimerFaceValues values;
        values.style = style;
        values.remaining = 900;
        values.progress = progress;
        values.isRunning = true;
        values.cyclePosition = 2;
        return values;
    }

    pendril::test::MemoryDefaults m_defaults;
    // Built from `m_defaults`, so it must be declared after it to be initialised from a
    // constructed object.
    AppSettings m_settings{m_defaults};
    QColor m_surface;
};

// A point on the ring's centre line, `degrees` clockwise from twelve o'clock.
QPointF onRing(const pendril::TimerFace& face, double degrees)
{
    const QPointF centre = face.layoutFor(TimerStyle::ring).ring.center();
    const double angle = degrees * std::numbers::pi / 180;
    // Sine for x and minus cosine for y put 0 degrees straight up and move clockwise, because y
    // grows downwards. For example, 90 degrees gives centre + (80, 0), which is three o'clock, and
    // 80 is the radius the tests take for the ring's centre line.
    return centre + QPointF(std::sin(angle), -std::cos(angle)) * 80;
}

} // namespace

TEST_F(TimerFace, HeightFollowsTheStyle)
{
    pendril::TimerFace face(m_settings);
    for (const auto& [style, height] :
         {std::pair{TimerStyle::bar, 128}, {TimerStyle::minimal, 132}, {TimerStyle::ring, 188}}) {
        // The same face is reused, so changing the style alone must resize it: 128, 132 and 188,
        // the heights the state tests expect.
        face.setValues(running(style, 0.5));
        EXPECT_EQ(face.height(), height) << rawValue(style).toStdString();
    }
}

TEST_F(TimerFace, RingFillsClockwiseFromFaintToFull)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        pendril::TimerFace face(m_settings);
        // The face is sized explicitly before the render, at the ring style's 188 height.
        face.resize(316, 188);
        face.setValues(running(TimerStyle::ring, 0.25));
        const QImage image = render(face, scheme);
        const char* name = scheme == ColorScheme::light ? "light" : "dark";

        // Ink at three o'clock, only the faint track at nine.
        EXPECT_GT(ink(image, onRing(face, 90)), 0.8) << name;
        const double track = ink(image, onRing(face, 270));
        EXPECT_GT(track, 0.02) << name;
        EXPECT_LT(track, 0.12) << name;
        // Faint near the start, full towards the head.
        const double start = ink(image, onRing(face, 12));
        const double nearHead = ink(image, onRing(face, 75));
        EXPECT_GT(start, track) << name;
        EXPECT_LT(start, 0.45) << name;
        EXPECT_GT(nearHead, 0.75) << name;
    }
}

TEST_F(TimerFace, NoProgressDrawsNoArcAndNoHead)
{
    pendril::TimerFace face(m_settings);
    face.resize(316, 188);
    face.setValues(running(TimerStyle::ring, 0));
    const QImage image = render(face, ColorScheme::light);
    // With no progress, both twelve and three o'clock show no more than the track.
    EXPECT_LT(ink(image, onRing(face, 0)), 0.12);
    EXPECT_LT(ink(image, onRing(face, 90)), 0.12);

    // A full circle puts the head back at twelve o'clock.
    face.setValues(running(TimerStyle::ring, 1));
    const QImage full = render(face, ColorScheme::light);
    EXPECT_GT(ink(full, onRing(face, 0)), 0.8);
    // At a share of 1 the arc covers 270 degrees as well, though less strongly than the head at
    // twelve.
    EXPECT_GT(ink(full, onRing(face, 270)), 0.5);
}

// The arc is kept between paints: a repaint with another share or in another scheme must not
// show the one drawn before.
TEST_F(TimerFace, TheKeptArcFollowsTheShareAndTheScheme)
{
    pendril::TimerFace face(m_settings);
    face.resize(316, 188);
    face.setValues(running(TimerStyle::ring, 0.25));
    QImage image = render(face, ColorScheme::light);
    // At 0.25 the arc stops at 90 degrees, so 160 is bare. Moving to 0.5, which covers it, must
    // show there on the next render.
    EXPECT_LT(ink(image, onRing(face, 160)), 0.12);

    face.setValues(running(TimerStyle::ring, 0.5));
    image = render(face, ColorScheme::light);
    EXPECT_GT(ink(image, onRing(face, 160)), 0.5);

    // Dark: the arc's ink is light, so it stands out from the dark surface as much.
    image = render(face, ColorScheme::dark);
    EXPECT_GT(ink(image, onRing(face, 160)), 0.5);
    // In dark mode the arc pixel itself is light, not just different from the surface.
    EXPECT_GT(image.pixelColor(onRing(face, 170).toPoint()).lightnessF(), 0.5);
}

TEST_F(TimerFace, BarFillAndHeadAtSmallAndFullProgress)
{
    pendril::TimerFace face(m_settings);
    face.resize(316, 128);
    // 0.01 × 220 = 2.2 points, under the 8-point floor, so the fill is 8 and the head offset is 0.
    face.setValues(running(TimerStyle::bar, 0.01));
    const QRectF bar = face.layoutFor(TimerStyle::bar).bar;
    const double middle = bar.center().y();
    QImage image = render(face, ColorScheme::dark);
    // 2.2 points of progress still shows the 8-point fill, with the head at the left end.
    EXPECT_GT(ink(image, {bar.left() + 6, middle}), 0.6);
    EXPECT_LT(ink(image, {bar.left() + 40, middle}), 0.12);

    face.setValues(running(TimerStyle::bar, 1));
    image = render(face, ColorScheme::dark);
    // The head sits 210 points in, its centre 6 further.
    EXPECT_GT(ink(image, {bar.left() + 216, middle}), 0.8);
    EXPECT_GT(ink(image, {bar.left() + 100, middle}), 0.3);
}

TEST_F(TimerFace, PausedDimsTheArcAndSaysSo)
{
    pendril::TimerFace face(m_settings);
    face.resize(316, 188);
    TimerFaceValues values = running(TimerStyle::ring, 0.25);
    values.isRunning = false;
    // Paused rather than running, so the state gives a caption of PAUSED and an arc opacity of
    // 0.5.
    values.isPaused = true;
    face.setValues(values);
    const QImage image = render(face, ColorScheme::light);
    const double nearHead = ink(image, onRing(face, 80));
    // Dimmed to half, the near-head ink falls between 0.3 and 0.6 instead of above the running
    // level.
    EXPECT_GT(nearHead, 0.3);
    EXPECT_LT(nearHead, 0.6);
    EXPECT_EQ(face.state().caption, "PAUSED");
    EXPECT_EQ(face.glyph()->symbol(), "pause.fill");
}

TEST_F(TimerFace, ClockIsEditableOnlyWithTheCallback)
{
    pendril::TimerFace face(m_settings);
    TimerFaceValues values = running(TimerStyle::minimal, 0);
    face.setValues(values);
    // Without `onEditMinutes`, the clock takes no edits and has no tooltip. The minimal style's
    // designed size is 60.
    EXPECT_FALSE(face.time()->isEditable());
    EXPECT_TRUE(face.time()->toolTip().isEmpty());
    EXPECT_EQ(face.time()->clock()->pointSize(), 60);

    values.isRunning = false;
    // 1500 seconds is 25 minutes, the draft that `startEditing` offers.
    values.remaining = 1500;
    qint64 committed = 0;
    values.onEditMinutes = [&committed](qint64 minutes) { committed = minutes; };
    face.setValues(values);
    EXPECT_EQ(face.time()->toolTip(), "Click to type the minutes");
    EXPECT_EQ(face.time()->cursor().shape(), Qt::IBeamCursor);
    face.time()->startEditing();
    EXPECT_EQ(face.time()->draft(), "25");
    face.time()->field()->setText("40");
    // Finishing with true commits the typed 40 through the callback.
    face.time()->finish(true);
    EXPECT_EQ(committed, 40);
}

TEST_F(TimerFace, ProgressGlidesUnlessReduceMotion)
{
    // The flag is global, so its current value is saved here and restored at the end.
    const bool landing = pendril::SpringAnimation::landsAtOnce();
    pendril::SpringAnimation::setLandAtOnce(false);
    pendril::TimerFace face(m_settings);
    face.setValues(running(TimerStyle::ring, 0.1));
    face.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&face));
    // The face has now painted at 0.1, so the next change animates from there.
    face.repaint();
    face.setValues(running(TimerStyle::ring, 0.2));
    EXPECT_LT(face.shownProgress(), 0.2); // a one-second glide towards the new value
    // Reduce Motion makes the next change land exactly.
    face.setReduceMotion(true);
    face.setValues(running(TimerStyle::ring, 0.3));
    EXPECT_DOUBLE_EQ(face.shownProgress(), 0.3);

    // Shown again after a while (the popover reopened), the face catches up at once and glides
    // from then on.
    QWidget window;
    auto* shown = new pendril::TimerFace(m_settings, &window);
    shown->setValues(running(TimerStyle::ring, 0.1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    shown->repaint();
    shown->hide();
    // Hidden and shown again, the face jumps to the next value instead of gliding. After another
    // paint it glides again.
    shown->show();
    shown->setValues(running(TimerStyle::ring, 0.6));
    EXPECT_DOUBLE_EQ(shown->shownProgress(), 0.6);
    shown->repaint();
    shown->setValues(running(TimerStyle::ring, 0.7));
    EXPECT_LT(shown->shownProgress(), 0.7);
    pendril::SpringAnimation::setLandAtOnce(landing);
}

TEST_F(TimerFace, PreviewShowsTheFixedValuesAndTheSecondDashResting)
{
    pendril::TimerFace face(m_settings);
    TimerFaceValues preview;
    preview.remaining = 872;
    preview.progress = 0.42;
    preview.cyclePosition = 2;
    preview.cycleLength = 4;
    face.setValues(preview);
    face.show();
    EXPECT_EQ(face.time()->clock()->text(), "14:32");
    // The preview is not running, and its share shows exactly as given.
    EXPECT_DOUBLE_EQ(face.shownProgress(), 0.42);
    EXPECT_FALSE(face.time()->isEditable());
    EXPECT_FALSE(face.dashes()->isPulsing());
    // The second dash (index 1) is the current session. With the timer stopped, it rests at half
    // opacity and does not pulse.
    EXPECT_EQ(face.dashes()->state().dashes[1].opacity, 0.5);
    EXPECT_EQ(face.dashes()->accessibleName(), "Session 2 of 4");
}

TEST_F(TimerFace, EveryPresetsClockFitsItsLookAndClearsTheGlyphAndDashes)
{
    // Each length the presets give, and the longest a phase can be typed to.
    QList<qint64> minutes{120};
    for (const pendril::DurationPreset& preset : pendril::DurationPreset::all()) {
        minutes << preset.focusMinutes << preset.shortBreakMinutes << preset.longBreakMinutes;
    }
    pendril::TimerFace face(m_settings);
    face.resize(316, 188);
    face.show();
    for (const TimerStyle style : {TimerStyle::ring, TimerStyle::bar, TimerStyle::minimal}) {
        for (const qint64 length : minutes) {
            SCOPED_TRACE(rawValue(style).toStdString() + " " + std::to_string(length) + " min");
            TimerFaceValues values = running(style, 0.5);
            // `remaining` is in seconds.
            values.remaining = double(length) * 60;
            face.setValues(values);
            const pendril::TimeText& clock = *face.time()->clock();
            const int designed = face.state().timeSize;
            // The minutes form keeps its designed size; only the hours form is made smaller.
            if (length < 60) {
                EXPECT_EQ(clock.pointSize(), designed);
            } else {
                EXPECT_LE(clock.pointSize(), designed);
            }
            const auto layout = face.layoutFor(style);
            // The line the digits fill, as wide as the text, in the face's coordinates.
            const QSizeF text = pendril::TimeText::textSize(clock.text(), clock.pointSize());
            QRectF line = clock.lineRect().translated(clock.mapTo(&face, QPoint()));
            line.setLeft(line.center().x() - text.width() / 2);
            line.setWidth(text.width());
            EXPECT_FALSE(line.intersects(layout.glyph));
            EXPECT_FALSE(line.intersects(layout.dashes));
            switch (style) {
            case TimerStyle::ring: {
                // Every corner inside the track's inner edge.
                const QPointF centre = layout.ring.center();
                for (const QPointF corner :
                     {line.topLeft(), line.topRight(), line.bottomLeft(), line.bottomRight()}) {
                    EXPECT_LT(std::hypot(corner.x() - centre.x(), corner.y() - centre.y()),
                              TimerFaceState::ringInnerRadius());
                }
                break;
            }
            case TimerStyle::bar:
                // In the bar style, the digits must not run past either end of the bar.
                EXPECT_GE(line.left(), layout.bar.left());
                EXPECT_LE(line.right(), layout.bar.right());
                break;
            case TimerStyle::minimal:
                EXPECT_LE(line.width(), face.width());
                break;
            }
        }
    }
}

TEST_F(TimerFace, ATickGlidesTheProgressOnlyWhenItsHeadMovesAVisibleDistance)
{
    const struct {
        const char* what;
        TimerStyle style;
        // The phase's length in seconds: one tick moves the progress by its inverse.
        double phaseSeconds;
        bool glides;
    } cases[] = {
        {"ring, a minute: 8 points a tick", TimerStyle::ring, 60, true},
        {"ring, 25 minutes: a third of a point", TimerStyle::ring, 1500, false},
        {"bar, 25 minutes: a seventh of a point", TimerStyle::bar, 1500, false},
        {"bar, a minute", TimerStyle::bar, 60, true},
        {"minimal: no ring or bar moves", TimerStyle::minimal, 60, false},
    };
    // The tests land animations at once unless one asks to see them run.
    pendril::SpringAnimation::setLandAtOnce(false);
    // Scope guard: a shared_ptr holding null with a custom deleter. The deleter runs when the test
    // leaves, even through a failed ASSERT, and lands animations at once again.
    const std::shared_ptr<void> landAgain(
        nullptr, [](void*) { pendril::SpringAnimation::setLandAtOnce(true); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pendril::TimerFace face(m_settings);
        face.setValues(running(c.style, 0.5));
        face.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&face));
        // One tick moves the share by 1 / phaseSeconds. On an 80-radius ring, a minute's tick is
        // about 503 / 60 ≈ 8 points, while 25 minutes gives about 0.34. On the 220-point bar, 25
        // minutes gives 220 / 1500 ≈ 0.15.
        face.setValues(running(c.style, 0.5 + 1 / c.phaseSeconds));
        // A gliding face still shows 0.5 right after the change. A face that does not glide shows
        // the new share exactly.
        EXPECT_EQ(face.shownProgress() == 0.5, c.glides);
        EXPECT_EQ(face.shownProgress() == 0.5 + 1 / c.phaseSeconds, !c.glides);
    }
}
