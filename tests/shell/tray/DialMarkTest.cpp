#include "shell/tray/DialMark.h"

#include "shell/tray/DialGlyph.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace pendril;
using Style = DialGlyph::State::Style;

namespace {

// The dial drawn 16 points wide at twice the pixels, as the tray gets it.
QImage dial(double remaining, Style style, bool drifting = false)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DialMark{{remaining, style, drifting}}.paint(painter, QRectF(0, 0, 16, 16));
    return image;
}

// The alpha on the stroke's path (radius 6.2 points about the centre) at a clock position.
int alphaAt(const QImage& image, double hour)
{
    const double angle = hour / 12 * 2 * M_PI;
    const double x = 8 + 6.2 * std::sin(angle);
    const double y = 8 - 6.2 * std::cos(angle);
    return qAlpha(image.pixel(int(x * 2), int(y * 2)));
}

int centre(const QImage& image)
{
    return qAlpha(image.pixel(16, 16));
}

} // namespace

TEST(DialMark, IdleShowsThreeQuartersFromTwelveWithoutTrackOrDot)
{
    const QImage idle = dial(0.75, Style::idle);
    EXPECT_EQ(alphaAt(idle, 3), 255);
    EXPECT_EQ(alphaAt(idle, 6), 255);
    EXPECT_EQ(alphaAt(idle, 10.5), 0);
    EXPECT_EQ(centre(idle), 0);
    // Nothing reaches the outer half point of the frame.
    EXPECT_EQ(qAlpha(idle.pixel(31, 16)), 0);
    EXPECT_EQ(qAlpha(idle.pixel(16, 31)), 0);
}

TEST(DialMark, PartsAndTheirOpacities)
{
    const struct {
        const char* what;
        QImage image;
        int at3;
        int at9;
        int centre;
    } cases[] = {
        // A quarter left: the arc from twelve to three, the track elsewhere.
        {"running", dial(0.25, Style::running), 255, 64, 0},
        {"running, nothing left", dial(0, Style::running), 64, 64, 0},
        {"paused arc over the track", dial(1, Style::paused), 140, 140, 0},
        {"break, faded as a whole", dial(0.25, Style::onBreak), 153, 38, 0},
        {"drifting", dial(0.25, Style::running, true), 255, 64, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(alphaAt(c.image, 3), c.at3, 3);
        EXPECT_NEAR(alphaAt(c.image, 9), c.at9, 3);
        EXPECT_NEAR(centre(c.image), c.centre, 3);
    }
}
