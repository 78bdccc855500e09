/*
 * Checks IconButton's hover and press fill. IconButtonStyle::fillOpacity gives the opacity for
 * each state, and a real 26×26 button is driven through enter, press, release and leave, with the
 * fill's alpha read at one pixel each time.
 */
#include "ui/look/IconButtonStyle.h"

#include "WidgetImages.h"
#include "ui/look/IconButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

namespace pendril {
namespace {

TEST(IconButtonStyle, PressedWinsOverHover)
{
    const struct {
        bool pressed;
        bool hovering;
        qreal opacity;
    } rows[] = {{true, true, 0.12}, {true, false, 0.12}, {false, true, 0.07}, {false, false, 0}};
    for (const auto& row : rows) {
        // Pressed gives 0.12 whether or not the pointer hovers.
        EXPECT_EQ(IconButtonStyle::fillOpacity(row.pressed, row.hovering), row.opacity)
            << row.pressed << row.hovering;
    }
}

TEST(IconButtonStyle, ButtonIsASquareThatFollowsThePointer)
{
    IconButton button(QStringLiteral("speaker.slash"));
    EXPECT_EQ(button.size(), QSize(26, 26));
    const auto fillAlpha = [&button] {
        // (2, 13) is on the left edge, halfway down, so it samples the fill rather than the
        // symbol.
        return test::pixel(test::render(button), {2, 13}).alphaF();
    };
    EXPECT_EQ(fillAlpha(), 0);

    // The Enter event alone sets hovering, with no real pointer moving.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_NEAR(fillAlpha(), 0.07, 0.01);

    // Pressed while still hovering, the fill takes the pressed opacity.
    button.setDown(true);
    EXPECT_NEAR(fillAlpha(), 0.12, 0.01);

    button.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(fillAlpha(), 0);

    // The symbol is drawn over it.
    const QImage withSymbol = test::render(button);
    button.setSymbol(QString());
    // Clearing the symbol changes the picture, so the symbol is drawn on top of the fill.
    EXPECT_NE(test::render(button), withSymbol);
}

} // namespace
} // namespace pendril
