/*
 * Checks buttonLook's mapping from label content to text, image position and image: a dial alone
 * is image only, a clock alone has no image, and both put the clock after the image with a leading
 * space.
 */
#include "shell/StatusButton.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(StatusItemController, ButtonLookPutsTheTitleAfterTheImage)
{
    const QImage dial(4, 4, QImage::Format_ARGB32_Premultiplied);
    const struct {
        const char* what;
        MenuBarLabel::Content content;
        QString text;
        ImagePosition position;
    } cases[] = {
        {"dial alone", {dial, std::nullopt}, QString(), ImagePosition::imageOnly},
        {"clock alone",
         {std::nullopt, QStringLiteral("24:59")},
         QStringLiteral("24:59"),
         ImagePosition::noImage},
        {"dial and clock",
         {dial, QStringLiteral("24:59")},
         QStringLiteral(" 24:59"),
         ImagePosition::imageLeading},
    };
    for (const auto& c : cases) {
        const ButtonLook look = buttonLook(c.content);
        EXPECT_EQ(look.text, c.text) << c.what;
        EXPECT_EQ(look.position, c.position) << c.what;
        // An image appears in the look exactly when the content has one.
        EXPECT_EQ(look.image.has_value(), c.content.image.has_value()) << c.what;
    }
}
