#include "shell/tray/TrayDialIcon.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace pendril;
using Style = DialGlyph::State::Style;

namespace {

double luminance(const QColor& color)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage onPanel(const QImage& icon, const QColor& panel)
{
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, icon);
    return shown;
}

// The ring as the panel shows it, for a dial half run: the colour in the middle of the stroke at
// three o'clock (the part left) and at nine (the part gone). The stroke is found in the icon
// itself, along the middle rows, as the run of drawn pixels nearest each edge.
struct Ring {
    QColor left;
    QColor gone;
};

Ring ringOf(const QImage& icon, const QColor& panel)
{
    const QImage shown = onPanel(icon, panel);
    const int middle = icon.height() / 2;
    const auto strokeMiddle = [&icon, middle](int from, int step) {
        int x = from;
        while (qAlpha(icon.pixel(x, middle)) == 0) {
            x += step;
        }
        const int start = x;
        while (qAlpha(icon.pixel(x + step, middle)) > 0) {
            x += step;
        }
        return (start + x) / 2;
    };
    const auto average = [&shown, middle](int x) {
        double r = 0;
        double g = 0;
        double b = 0;
        for (int y = middle - 1; y <= middle; ++y) {
            const QColor c = shown.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
        }
        return QColor::fromRgbF(float(r / 2), float(g / 2), float(b / 2));
    };
    return {average(strokeMiddle(icon.width() - 1, -1)), average(strokeMiddle(0, 1))};
}

const QColor panels[] = {
    QColor(0xff, 0xff, 0xff), QColor(0xf0, 0xf0, 0xf0), QColor(0xd6, 0xd6, 0xd6),
    QColor(0xa0, 0xa0, 0xa0), QColor(0x80, 0x80, 0x80), QColor(0x60, 0x60, 0x60),
    QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20), QColor(0x00, 0x00, 0x00),
    // Coloured panels: a blue, an orange, a green.
    QColor(0x34, 0x65, 0xa4), QColor(0xdd, 0x48, 0x14), QColor(0x4e, 0x9a, 0x06),
};

} // namespace

TEST(TrayDialIcon, OnAPanelOfKnownColourTheRingAndItsProgressRead)
{
    // Running and break dials, half run, at the tray sizes of 1x and 2x; a paused dial is
    // fainter by design, but its ring still stands apart from the panel.
    for (const QColor& panel : panels) {
        const DialInk ink = DialInk::choose(std::nullopt, panel, std::nullopt);
        for (const Style style : {Style::running, Style::onBreak, Style::paused}) {
            for (const int pixels : {16, 22, 24, 44, 48}) {
                const QImage icon = TrayDialIcon::render({0.5, style, false}, ink, pixels);
                const Ring ring = ringOf(icon, panel);
                const std::string what = panel.name().toStdString() + " style " +
                                         std::to_string(int(style)) + " " +
                                         std::to_string(pixels) + "px";
                if (style == Style::paused) {
                    EXPECT_GE(contrast(ring.left, panel), 2.0) << what;
                    EXPECT_GE(contrast(ring.left, ring.gone), 1.4) << what;
                } else {
                    EXPECT_GE(contrast(ring.left, panel), 3.0) << what;
                    EXPECT_GE(contrast(ring.left, ring.gone), 2.0) << what;
                }
                EXPECT_GE(contrast(ring.gone, panel), 1.25) << what << ": the track shows";
            }
        }
    }
}

TEST(TrayDialIcon, OnAPanelOfUnknownColourTheBackedRingReadsOnAnyPanel)
{
    // Whichever way the desktop's scheme leans, and whatever the panel really is: the ring (the
    // backing under all of it, or the dial on the backing) stands out at 3:1 and the part left
    // stays apart from the part gone.
    for (const bool dark : {false, true}) {
        const DialInk ink = DialInk::choose(std::nullopt, std::nullopt, dark);
        ASSERT_TRUE(ink.backing);
        for (const QColor& panel : panels) {
            for (const Style style : {Style::running, Style::onBreak}) {
                for (const int pixels : {16, 22, 44}) {
                    const Ring ring = ringOf(TrayDialIcon::render({0.5, style, false}, ink, pixels),
                                             panel);
                    const std::string what = panel.name().toStdString() + " dark " +
                                             std::to_string(dark) + " style " +
                                             std::to_string(int(style)) + " " +
                                             std::to_string(pixels) + "px";
                    EXPECT_GE(std::max({contrast(*ink.backing, panel),
                                        contrast(ring.left, panel), contrast(ring.gone, panel)}),
                              3.0)
                        << what;
                    EXPECT_GE(contrast(ring.left, ring.gone), 2.0) << what;
                }
            }
        }
    }
}

TEST(TrayDialIcon, TheBackingSurroundsTheDialWhichKeepsItsColour)
{
    const DialInk ink = DialInk::choose(std::nullopt, std::nullopt, false);
    const QImage icon = TrayDialIcon::render({1, Style::running, false}, ink, 16);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    // Down through the ring's stroke at twelve o'clock: the light backing, the dark dial, the
    // backing, then the clear middle.
    QString seen;
    for (int y = 0; y < 8; ++y) {
        const QColor pixel = icon.pixelColor(8, y);
        const QChar kind = pixel.alpha() < 128 ? u'.' : luminance(pixel) > 0.5 ? u'L' : u'D';
        if (seen.isEmpty() || seen.back() != kind) {
            seen += kind;
        }
    }
    EXPECT_EQ(seen, QStringLiteral("LDL."));
    EXPECT_EQ(icon.pixelColor(8, 2).rgb(), DialInk::onLight.rgb());
    // With the panel known, no backing: the dial alone, in the colour that suits the panel.
    const QImage plain = TrayDialIcon::render(
        {1, Style::running, false}, DialInk::choose(std::nullopt, QColor(Qt::black), false), 16);
    EXPECT_EQ(plain.pixelColor(8, 2).rgb(), DialInk::onDark.rgb());
    EXPECT_LT(plain.pixelColor(8, 0).alpha(), 128);
}
