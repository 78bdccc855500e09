#pragma once

#include <QFont>

namespace pendril {

// The views' fonts: the desktop's UI family at a size in logical pixels, so a size in the design
// means the same on every screen scale.
namespace Fonts {

// The UI family at `pixelSize` with `weight`.
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);

// The text styles the views name without a size.
QFont callout();  // 12 px
QFont caption();  // 10 px
QFont caption2(); // 10 px

// The small upper-case headings: 11 px, semibold, 1.1 px of extra letter spacing.
QFont sectionLabel();

} // namespace Fonts
} // namespace pendril
