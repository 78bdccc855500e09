/*
 * Turns label content into a button look: no title shows the image alone, image and title put a
 * space before the text, and a title alone shows no image.
 */
#include "StatusButton.h"

namespace pendril {

ButtonLook buttonLook(const MenuBarLabel::Content& content, const DialGlyph::State& dial)
{
    const DialGlyph::State step = DialGlyph::rounded(dial);
    if (!content.title) {
        return {content.image, QString(), ImagePosition::imageOnly, QString(), step};
    }
    if (content.image) {
        return {content.image, QStringLiteral(" ") + *content.title, ImagePosition::imageLeading,
                *content.title, step};
    }
    return {std::nullopt, *content.title, ImagePosition::noImage, *content.title, step};
}

} // namespace pendril
