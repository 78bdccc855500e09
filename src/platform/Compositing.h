#pragma once

namespace pendril {

// Whether a compositing manager runs now, so a window may show through where it paints nothing.
// Without one, a window with rounded corners has to be cut to its shape instead.
bool compositingManagerRuns();

} // namespace pendril
