#include "ui/timer/RingBezel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace pendril;

namespace {

// The strongest alpha within a pixel of the point: a thin antialiased line spreads over two.
int alphaNear(const QImage& image, QPointF point)
{
    int strongest = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            strongest =
                std::max(strongest, qAlpha(image.pixel(int(point.x()) + dx, int(point.y()) + dy)));
        }
    }
    return strongest;
}

void expectLine(const QLineF& line, QPointF from, QPointF to)
{
    EXPECT_NEAR(line.p1().x(), from.x(), 1e-9);
    EXPECT_NEAR(line.p1().y(), from.y(), 1e-9);
    EXPECT_NEAR(line.p2().x(), to.x(), 1e-9);
    EXPECT_NEAR(line.p2().y(), to.y(), 1e-9);
}

} // namespace

TEST(RingBezel, MajorTicksAtTheHoursRunningClockwise)
{
    const auto ticks = RingBezel::ticks(QRectF(0, 0, 184, 184));
    // Twelve o'clock, major: radius 87.5 to 92 from the centre (92, 92).
    expectLine(ticks[0].line, {92, 4.5}, {92, 0});
    // Three o'clock comes a quarter of the way round, not nine.
    expectLine(ticks[15].line, {179.5, 92}, {184, 92});
    // A minor tick is shorter, thinner and fainter.
    EXPECT_NEAR(ticks[30].line.length(), 4.5, 1e-9);
    EXPECT_NEAR(ticks[31].line.length(), 2.5, 1e-9);
    int majors = 0;
    for (int i = 0; i < RingBezel::tickCount; ++i) {
        const auto& tick = ticks[i];
        EXPECT_EQ(tick.major, i % 5 == 0) << i;
        EXPECT_DOUBLE_EQ(tick.width, tick.major ? 1.2 : 1.0) << i;
        EXPECT_DOUBLE_EQ(tick.opacity, tick.major ? 0.22 : 0.1) << i;
        majors += tick.major ? 1 : 0;
    }
    EXPECT_EQ(majors, 12);
}

TEST(RingBezel, NonSquareAreaUsesTheSmallerSideAndStaysCentred)
{
    const auto ticks = RingBezel::ticks(QRectF(10, 0, 300, 184));
    expectLine(ticks[0].line, {160, 4.5}, {160, 0});
    expectLine(ticks[45].line, {72.5, 92}, {68, 92});
}

TEST(RingBezel, MajorTicksPaintDarker)
{
    QImage image(184, 184, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        RingBezel::paint(painter, QRectF(0, 0, 184, 184), Qt::black);
    }
    const auto ticks = RingBezel::ticks(QRectF(0, 0, 184, 184));
    const int major = alphaNear(image, ticks[15].line.center());
    const int minor = alphaNear(image, ticks[14].line.center());
    EXPECT_GT(minor, 0);
    EXPECT_GT(major, minor);
    // Nothing inside the ring's track.
    EXPECT_EQ(qAlpha(image.pixel(92, 40)), 0);
}
