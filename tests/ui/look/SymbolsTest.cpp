/*
 * Checks Symbols::pixmap and its name table. Each known name must draw, in every weight, an icon
 * tinted only in the given colour, and unknown names must draw a small fallback dot. The pixmap
 * must also follow the device pixel ratio. inkOf scans a pixmap once and reports how many pixels
 * have any alpha, their bounding box and whether every strongly opaque pixel matches the tint; the
 * dot's ink is the reference that real icons must reach beyond.
 */
#include "ui/look/Symbols.h"

#include "settings/PhaseSymbol.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace pendril {
namespace {

using Symbols::Weight;

// Ink holds what inkOf collects: the pixel count, the union of the pixels' 1 by 1 rects and the
// tint check.
struct Ink {
    int pixels = 0;
    QRect bounds;
    bool onlyTint = true;
};

Ink inkOf(const QPixmap& pixmap, const QColor& tint)
{
    // Converting to unpremultiplied ARGB32 lets the colour channels be compared with the tint
    // directly.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++ink.pixels;
            ink.bounds |= QRect(x, y, 1, 1);
            // Edge pixels keep the tint up to the rounding of premultiplied alpha.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
            // Only pixels above half alpha are checked, because fainter edge pixels lose too much
            // precision in their colour channels.
            if (pixel.alpha() > 128 &&
                !(near(pixel.red(), tint.red()) && near(pixel.green(), tint.green()) &&
                  near(pixel.blue(), tint.blue()))) {
                ink.onlyTint = false;
            }
        }
    }
    return ink;
}

const QColor tint(200, 30, 60);

TEST(Symbols, EveryNameDrawsItsIconInEveryWeight)
{
    const Ink dot = inkOf(Symbols::pixmap(u"no.such.symbol", 32, Weight::regular, tint, 1), tint);
    for (const QString& name : Symbols::names()) {
        for (const Weight weight : {Weight::light, Weight::regular, Weight::bold}) {
            SCOPED_TRACE(name.toStdString() + " weight " + std::to_string(int(weight)));
            const Ink ink = inkOf(Symbols::pixmap(name, 32, weight, tint, 1), tint);
            // Ink reaching beyond the dot's square: the icon, not the fallback.
            EXPECT_GT(ink.pixels, 0);
            EXPECT_FALSE(dot.bounds.contains(ink.bounds));
            EXPECT_TRUE(ink.onlyTint);
        }
    }
}

TEST(Symbols, TableCoversThePhaseSymbols)
{
    for (const QString& name : PhaseSymbol::choices()) {
        EXPECT_TRUE(Symbols::isKnown(name)) << name.toStdString();
    }
}

TEST(Symbols, WeightsDifferOnlyForOutlinedIcons)
{
    const auto ink = [](QStringView name, Weight weight) {
        return inkOf(Symbols::pixmap(name, 48, weight, tint, 1), tint).pixels;
    };
    EXPECT_LT(ink(u"eye", Weight::light), ink(u"eye", Weight::regular));
    EXPECT_LT(ink(u"eye", Weight::regular), ink(u"eye", Weight::bold));
    // A filled icon draws the same number of pixels in light and bold.
    EXPECT_EQ(ink(u"pause.fill", Weight::light), ink(u"pause.fill", Weight::bold));

    // Light maps to light, Normal and Medium to regular, and DemiBold and Bold to bold.
    EXPECT_EQ(Symbols::weightFor(QFont::Light), Weight::light);
    EXPECT_EQ(Symbols::weightFor(QFont::Normal), Weight::regular);
    EXPECT_EQ(Symbols::weightFor(QFont::Medium), Weight::regular);
    EXPECT_EQ(Symbols::weightFor(QFont::DemiBold), Weight::bold);
    EXPECT_EQ(Symbols::weightFor(QFont::Bold), Weight::bold);
}

TEST(Symbols, UnknownNamesDrawTheDotAndNeverReachAFile)
{
    const QImage dot = Symbols::pixmap(u"no.such.symbol", 32, Weight::regular, tint, 1).toImage();
    const QStringView names[] = {
        u"../regular/eye", u":/icons/regular/eye.svg", u"eye.svg", u"Eye", u"eye ", u"/etc/passwd"};
    for (const QStringView name : names) {
        EXPECT_FALSE(Symbols::isKnown(name));
        // Each must give an image identical to the dot's.
        EXPECT_EQ(Symbols::pixmap(name, 32, Weight::regular, tint, 1).toImage(), dot)
            << name.toString().toStdString();
    }
    const Ink ink = inkOf(QPixmap::fromImage(dot), tint);
    EXPECT_GT(ink.pixels, 0);
    // The dot's bounds are centred on (15, 15) in the 32-pixel square.
    EXPECT_EQ(ink.bounds.center(), QPoint(15, 15));

    // The empty name is no icon at all.
    EXPECT_EQ(inkOf(Symbols::pixmap(u"", 32, Weight::regular, tint, 1), tint).pixels, 0);
}

TEST(Symbols, PixmapsFollowTheScreenRatioAndTheTint)
{
    const QPixmap sharp = Symbols::pixmap(u"moon", 20, Weight::regular, Qt::white, 2);
    // Size 20 at ratio 2 gives a pixmap of 40 by 40 pixels that still reports 20 by 20
    // device-independent pixels.
    EXPECT_EQ(sharp.size(), QSize(40, 40));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(20, 20));
    // A second tint is not served from the first one's cache entry.
    EXPECT_TRUE(
        inkOf(Symbols::pixmap(u"moon", 20, Weight::regular, Qt::white, 2), Qt::white).onlyTint);
    EXPECT_TRUE(inkOf(Symbols::pixmap(u"moon", 20, Weight::regular, tint, 2), tint).onlyTint);
}

} // namespace
} // namespace pendril
