#pragma once

namespace pendril {

// How a screen reader sees the program's text fields (every QLineEdit but a spin box's own,
// once this is installed before the first field is asked for). Qt 6.4 reports a field's text
// attributes as empty runs, one a character, and a reader that splits the line by those runs
// drops its last character ("25" is read as "2"): here the whole text is one run. All else is
// told as Qt tells it. Called once, as the program starts.
namespace AccessibleField {

void install();

} // namespace AccessibleField
} // namespace pendril
