/*
 * Checks that AppIconView fills its square with an app's icon, falls back to the catalog's generic
 * icon, and draws a centred glyph in the secondary colour for site ids with no catalog lookup.
 * Each test builds a Catalog whose fake catalog records icon requests, then renders the view
 * offscreen and inspects its pixels.
 */
#include "ui/look/AppIconView.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "app/AppIdentity.h"
#include "core/records/AppUsage.h"
#include "support/FakeAppCatalog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace pendril {
namespace {

// A solid-colour icon, so any pixel it covers reads back as exactly that colour.
QIcon solidIcon(Qt::GlobalColor color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return QIcon(QPixmap::fromImage(image));
}

// The box holding every pixel with any coverage; empty when nothing was drawn.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test::pixel(image, {x, y}).alpha() > 0) {
                // Each covered pixel is united into the box; the QRect starts null, so a blank
                // image leaves it empty.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The colour of the most covered pixel: the ink itself, free of edge blending.
QColor strongestInk(const QImage& image)
{
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = test::pixel(image, {x, y});
            if (colour.alpha() > best.alpha()) {
                best = colour;
            }
        }
    }
    return best;
}

struct Catalog {
    test::FakeAppCatalog catalog;
    // Declared after catalog, so the address passed in points at a member that is already
    // constructed.
    AppIdentity identity{&catalog};

    Catalog()
    {
        // A small icon, so drawing it at 18 px shows that it is stretched to the square.
        catalog.apps.insert(QStringLiteral("xsite:a"),
                            {QStringLiteral("A"), {}, true, solidIcon(Qt::red, 8)});
        catalog.generic = solidIcon(Qt::blue, 32);
    }
};

TEST(AppIconView, AppsShowTheirIconStretchedToTheSquare)
{
    const struct {
        const char* what;
        QString id;
        QColor colour;
    } cases[] = {
        {"an installed app", QStringLiteral("xsite:a"), Qt::red},
        {"an app without an app id", QStringLiteral("pid.12"), Qt::blue},
        {"an id no app has", QStringLiteral("org.example.Missing"), Qt::blue},
    };
    for (const auto& c : cases) {
        // A fresh catalog for each case, so iconRequests holds only this case's lookup.
        Catalog apps;
        AppIconView view(apps.identity, c.id, 18);
        EXPECT_EQ(view.size(), QSize(18, 18)) << c.what;

        const QImage image = test::render(view);

        // (1,1) and (16,16) lie outside any 8 px square centred in 18 px, so they pass only if the
        // icon is stretched.
        for (const QPoint at : {QPoint(1, 1), QPoint(9, 9), QPoint(16, 16)}) {
            EXPECT_TRUE(test::near(test::pixel(image, at), c.colour, 8))
                << c.what << " at " << at.x() << "," << at.y();
        }
        // Even ids without an installed app are looked up exactly once.
        EXPECT_EQ(apps.catalog.iconRequests, QStringList{c.id}) << c.what;
    }
}

TEST(AppIconView, SitesShowTheGlobeInTheSecondaryColourWithoutALookup)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        Catalog apps;
        AppIconView view(apps.identity, AppUsage::siteID(QStringLiteral("news.example")), 20);

        const QImage image = test::render(view);

        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        // The glyph keeps to the middle of the square and is centred in it.
        EXPECT_GE(ink.left(), 1);
        // On a 20 px square, left ≥ 1 and right ≤ 18 leave at least a 1 px margin on each side.
        EXPECT_LE(ink.right(), 18);
        EXPECT_NEAR(ink.center().x(), 9.5, 1.0);
        EXPECT_NEAR(ink.center().y(), 9.5, 1.0);
        const QColor secondary = Theme::color(Theme::Role::secondary, scheme);
        const QColor ink0 = strongestInk(image);
        // Alpha is dropped from both colours, so only the colour itself is compared, even if the
        // glyph or the role colour is translucent.
        EXPECT_TRUE(test::near(QColor(ink0.red(), ink0.green(), ink0.blue()),
                               QColor(secondary.red(), secondary.green(), secondary.blue()), 8))
            << ink0.name().toStdString();
        EXPECT_TRUE(apps.catalog.iconRequests.isEmpty());
    }
}

TEST(AppIconView, OnlyALeadingSitePrefixMakesASite)
{
    EXPECT_TRUE(AppIconView::isSite(QStringLiteral("site:example.com")));
    // The bare prefix with no host still counts, and matching is case-sensitive.
    EXPECT_TRUE(AppIconView::isSite(QStringLiteral("site:")));
    EXPECT_FALSE(AppIconView::isSite(QStringLiteral("xsite:a")));
    EXPECT_FALSE(AppIconView::isSite(QStringLiteral("Site:example.com")));
    EXPECT_FALSE(AppIconView::isSite(QString()));
}

TEST(AppIconView, ANewIdRedraws)
{
    Catalog apps;
    AppIconView view(apps.identity, QStringLiteral("xsite:a"), 18);
    const QImage before = test::render(view);

    view.setBundleID(QStringLiteral("site:example.com"));

    EXPECT_EQ(view.bundleID(), QStringLiteral("site:example.com"));
    // Switching to a site id changes the drawn pixels, not only the stored id.
    EXPECT_NE(test::render(view), before);
}

} // namespace
} // namespace pendril
