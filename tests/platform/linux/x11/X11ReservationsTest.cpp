/*
 * Checks that X11Reservations::bandsOf turns a strut property value into rectangles of reserved
 * screen, one per edge with a nonzero width, against a root of two 1280 by 720 monitors; each case
 * carries a label so a failing case names itself.
 */
#include "platform/linux/x11/X11Reservations.h"

#include <gtest/gtest.h>

using namespace pendril;
using Band = DesktopReservations::Band;

TEST(X11Reservations, ReadsEachEdgeOfAStrutAsABandOnTheScreen)
{
    // Two 1280 x 720 monitors side by side.
    const QSize root(2560, 720);
    // In the 12-value cases the order is left, right, top, bottom widths, then a start and end for
    // each edge. The first case reserves rows 0 to 28 over x 1280 to 2559. The right panel is 30
    // wide, so it covers x 2530 to 2559, and its span of 100 to 9999 is cut to 100 to 719.
    const struct {
        const char* what;
        QList<quint32> strut;
        QList<Band> bands;
    } cases[] = {
        {"a top panel on the second monitor only",
         {0, 0, 29, 0, 0, 0, 0, 0, 1280, 2559, 0, 0},
         {{Band::Edge::top, QRect(QPoint(1280, 0), QPoint(2559, 28))}}},
        {"a bottom panel across both",
         {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 2559},
         {{Band::Edge::bottom, QRect(QPoint(0, 680), QPoint(2559, 719))}}},
        {"a plain strut holds its whole edge",
         {48, 0, 0, 0},
         {{Band::Edge::left, QRect(QPoint(0, 0), QPoint(47, 719))}}},
        {"a right panel, its span past the screen cut to it",
         {0, 30, 0, 0, 0, 0, 100, 9999, 0, 0, 0, 0},
         {{Band::Edge::right, QRect(QPoint(2530, 100), QPoint(2559, 719))}}},
        {"a strut wider than the screen reserves the screen",
         {0, 0, 5000, 0},
         {{Band::Edge::top, QRect(QPoint(0, 0), QPoint(2559, 719))}}},
        {"nothing reserved", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"a value of the wrong length", {0, 0, 29}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X11Reservations::bandsOf(c.strut, root), c.bands) << c.what;
    }
}
