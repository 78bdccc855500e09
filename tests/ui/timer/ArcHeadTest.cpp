#include "ui/timer/ArcHead.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace pendril;

TEST(ArcHead, SolidDotWithAGlowThatFadesOutward)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        ArcHead::paint(painter, {20, 20}, 12, Qt::white);
    }
    const auto alphaAt = [&image](int x) { return qAlpha(image.pixel(x, 20)); };
    EXPECT_EQ(alphaAt(20), 255);
    EXPECT_EQ(alphaAt(24), 255); // inside the 6-point radius
    // The glow: about the shadow's 0.45 just outside the dot, fading to nothing 4 points out.
    EXPECT_GT(alphaAt(27), 40);
    EXPECT_LT(alphaAt(27), 130);
    EXPECT_GT(alphaAt(27), alphaAt(29));
    EXPECT_EQ(alphaAt(31), 0);
}
