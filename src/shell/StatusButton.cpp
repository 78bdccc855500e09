/*
 * Turns a label's content into the button's look: the image alone without a title, else the title,
 * after a space when an image leads.
 */
#include "StatusButton.h"

namespace pendril {

ButtonLook buttonLook(const MenuBarLabel::Content& content)
{
    if (!content.title) {
        return {content.image, QString(), ImagePosition::imageOnly};
    }
    if (content.image) {
        return {content.image, QStringLiteral(" ") + *content.title, ImagePosition::imageLeading};
    }
    return {std::nullopt, *content.title, ImagePosition::noImage};
}

} // namespace pendril
