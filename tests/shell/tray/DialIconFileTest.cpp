/*
 * Checks the tray's SVG icon files against the painted dial. One test walks every step of the dial
 * for each style and drift flag and expects one icon name per step. The other renders each
 * generated SVG and compares its alpha, pixel by pixel, with DialMark painting the same state.
 * Both helpers give a 64-pixel premultiplied image on a transparent ground, so the two images line
 * up pixel for pixel.
 */
#include "shell/tray/DialIconFile.h"

#include "shell/tray/DialMark.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

using namespace pendril;
using Style = DialGlyph::State::Style;

namespace {

constexpr int side = 64;

QImage drawn(const DialGlyph::State& state)
{
    // The 16-point dial on a 64-pixel image, as a screen of that pixel ratio gets it.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The ratio lets painting in point coordinates fill all 64 pixels: a 16-point dial gives a
    // ratio of 4.
    image.setDevicePixelRatio(double(side) / DialGlyph::points);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The state goes through DialGlyph::rounded before painting, so the reference is painted from
    // the rounded value rather than the raw one.
    DialMark{DialGlyph::rounded(state)}.paint(painter,
                                              QRectF(0, 0, DialGlyph::points, DialGlyph::points));
    return image;
}

QImage rendered(const QByteArray& svg)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    // A failed parse fails the test here but still returns a blank image, so the pixel count below
    // reports the mismatch too.
    EXPECT_TRUE(renderer.isValid());
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

TEST(DialIconFile, OneNamePerDialDrawingAndNoMore)
{
    QSet<QString> names;
    for (const Style style : {Style::idle, Style::running, Style::paused, Style::onBreak}) {
        for (const bool drifting : {false, true}) {
            for (int step = 0; step <= DialGlyph::steps; ++step) {
                // Two states on one step share the name.
                const double remaining = step / double(DialGlyph::steps);
                const QString name = DialIconFile::iconName({remaining, style, drifting});
                // 0.003 is well under a 1/120 step (about 0.0083). At the last step it pushes
                // remaining past 1, and the name must still not change.
                EXPECT_EQ(DialIconFile::iconName({remaining + 0.003, style, drifting}), name);
                EXPECT_TRUE(name.startsWith(QStringLiteral("pendril-dial-")));
                EXPECT_TRUE(name.endsWith(QStringLiteral("-symbolic")));
                names.insert(name);
            }
        }
    }
    // Distinct names only if steps is 120: 121 steps, four styles and two drift flags make 968.
    EXPECT_EQ(names.size(), 121 * 4 * 2);
}

TEST(DialIconFile, TheFileDrawsWhatTheDialDrawsAsFilledShapesInTheTextColour)
{
    const DialGlyph::State states[] = {
        {0.75, Style::idle, false},   {0.4, Style::running, true}, {0.5, Style::paused, false},
        {0.9, Style::onBreak, false}, {0, Style::running, false},
    };
    for (const DialGlyph::State& state : states) {
        const QByteArray svg = DialIconFile::document(state);
        // Hosts recolour fills: no stroke anywhere, every shape in the scheme's text colour.
        EXPECT_FALSE(svg.contains("stroke"));
        // Counting both strings catches any path that lacks the text-colour class or fill.
        EXPECT_EQ(svg.count("<path"),
                  svg.count("class=\"ColorScheme-Text\" fill=\"currentColor\""));
        const QImage expected = drawn(state);
        const QImage actual = rendered(svg);
        int differing = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Only pixels whose alpha differs by more than 40 count; side * side / 100 is 4096
                // / 100 = 40 in integer division.
                differing +=
                    std::abs(qAlpha(expected.pixel(x, y)) - qAlpha(actual.pixel(x, y))) > 40;
            }
        }
        // Antialiasing may differ along the edges only.
        EXPECT_LT(differing, side * side / 100) << DialIconFile::iconName(state).toStdString();
    }
}
