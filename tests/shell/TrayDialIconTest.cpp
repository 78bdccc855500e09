#include "shell/TrayDialIcon.h"

#include "shell/TrayTint.h"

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

// How well the icon reads on a panel of `panel`: the contrast of its most contrasting pixel.
double bestContrastOn(const QImage& icon, const QColor& panel)
{
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, icon);
    double best = 1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            best = std::max(best, contrast(shown.pixelColor(x, y), panel));
        }
    }
    return best;
}

} // namespace

TEST(TrayDialIcon, WithAnEdgeTheDialReadsOnWhiteAndOnBlackPanels)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const std::pair<QColor, QColor> colours[] = {{TrayTint::onLight, TrayTint::onDark},
                                                 {TrayTint::onDark, TrayTint::onLight}};
    // A paused dial is faint by design; the others must read.
    for (const Style style : {Style::idle, Style::running, Style::onBreak}) {
        for (const int pixels : {16, 22, 32, 48}) {
            for (const auto& [tint, edge] : colours) {
                const QImage icon = TrayDialIcon::render({0.5, style, false}, tint, pixels, edge);
                ASSERT_EQ(icon.size(), QSize(pixels, pixels));
                EXPECT_GE(bestContrastOn(icon, white), 3.0)
                    << int(style) << " " << pixels << " " << tint.name().toStdString();
                EXPECT_GE(bestContrastOn(icon, black), 3.0)
                    << int(style) << " " << pixels << " " << tint.name().toStdString();
            }
        }
    }
    // Without the edge a dark dial is lost on a black panel: the edge is what makes it read.
    const QImage plain = TrayDialIcon::render({0.5, Style::running, false}, TrayTint::onLight, 22);
    EXPECT_LT(bestContrastOn(plain, black), 1.5);
}

TEST(TrayDialIcon, TheEdgeSurroundsTheDialWhichKeepsItsColour)
{
    const QImage icon =
        TrayDialIcon::render({1, Style::running, false}, TrayTint::onLight, 16, TrayTint::onDark);
    // Down through the ring's stroke at twelve o'clock: a light edge, the dark dial, a light
    // edge, then the clear middle.
    QString seen;
    for (int y = 0; y < 8; ++y) {
        const QColor pixel = icon.pixelColor(8, y);
        const QChar kind = pixel.alpha() < 128 ? u'.' : luminance(pixel) > 0.5 ? u'L' : u'D';
        if (seen.isEmpty() || seen.back() != kind) {
            seen += kind;
        }
    }
    EXPECT_EQ(seen, QStringLiteral("LDL."));
    EXPECT_EQ(icon.pixelColor(8, 2).rgb(), TrayTint::onLight.rgb());
}
