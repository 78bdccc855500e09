/*
 * Builds each font from the application's default font, changing only pixel size and weight, so
 * the family follows the desktop.
 */
#include "Fonts.h"

#include <QGuiApplication>

namespace pendril::Fonts {

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont callout()
{
    return system(12);
}

QFont caption()
{
    return system(10);
}

QFont caption2()
{
    return system(10);
}

QFont sectionLabel()
{
    QFont font = system(11, QFont::DemiBold);
    // Absolute spacing adds 1.1 px per character whatever the size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    return font;
}

} // namespace pendril::Fonts
