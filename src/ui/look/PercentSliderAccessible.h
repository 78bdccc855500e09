#pragma once

class QSlider;

namespace pendril {

// Presents a slider that keeps a fine range of steps (a volume in thousandths) to screen readers
// as a percentage, and as not showing while it is faded out to nothing, as the popover's volume
// is until the pointer or the keyboard comes to it.
namespace PercentSliderAccessible {

// From now on `slider` reports its value in percent (0 to 100), and is set in percent too; its
// keys step it by whole percents (a page by ten). Called once its range is set.
void present(QSlider& slider);

} // namespace PercentSliderAccessible

} // namespace pendril
