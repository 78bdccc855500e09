/*
 * Checks CapsuleSurface's fill colour for each scheme and pressed state, that painting the capsule
 * keeps its hairline border either way, and that GlassCapsule paints that surface beneath its
 * children.
 */
#include "ui/look/CapsuleSurface.h"

#include "WidgetImages.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace pendril {
namespace {

using test::near;
using test::pixel;

TEST(CapsuleSurface, FillsByPressAndScheme)
{
    EXPECT_EQ(CapsuleSurface::fill(ColorScheme::light, false),
              Theme::color(Theme::Role::card, ColorScheme::light));
    EXPECT_EQ(CapsuleSurface::fill(ColorScheme::dark, false),
              Theme::color(Theme::Role::card, ColorScheme::dark));
    // Pressed, the fill becomes a translucent wash: black at alpha 23 in light, white at alpha 36
    // in dark.
    EXPECT_TRUE(near(CapsuleSurface::fill(ColorScheme::light, true), QColor(0, 0, 0, 23), 1));
    EXPECT_TRUE(near(CapsuleSurface::fill(ColorScheme::dark, true), QColor(255, 255, 255, 36), 1));
}

TEST(CapsuleSurface, PressedOrNotTheCapsuleKeepsItsBorder)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool pressed : {false, true}) {
            SCOPED_TRACE(std::to_string(int(scheme)) + (pressed ? " pressed" : ""));
            // Premultiplied like test::render's images and cleared first, so any alpha read back
            // came from paint.
            QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            CapsuleSurface::paint(painter, QRectF(0, 0, 120, 30), scheme, pressed);
            painter.end();

            const QColor centre = pixel(image, {60, 15});
            EXPECT_TRUE(near(centre, CapsuleSurface::fill(scheme, pressed), 1));
            // The top edge carries the hairline over the fill; outside the corner, nothing.
            EXPECT_GT(pixel(image, {60, 0}).alpha(), centre.alpha());
            // Row 29, the bottom edge of a 30 px rect, carries the hairline as well.
            EXPECT_GT(pixel(image, {60, 29}).alpha(), centre.alpha());
            EXPECT_EQ(pixel(image, {0, 0}).alpha(), 0);
        }
    }
}

TEST(CapsuleSurface, GlassCapsuleDrawsTheSurfaceBehindItsChildren)
{
    GlassCapsule capsule;
    capsule.resize(200, 38);
    const QImage image = test::render(capsule);
    // The expected fill uses the current Theme::scheme(), unpressed, while (1,1) sits in the
    // rounded corner and stays transparent.
    EXPECT_TRUE(near(pixel(image, {100, 19}), CapsuleSurface::fill(Theme::scheme(), false), 1));
    EXPECT_EQ(pixel(image, {1, 1}).alpha(), 0);
}

} // namespace
} // namespace pendril
