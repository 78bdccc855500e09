#pragma once

namespace pendril {

// The application as assistive technologies see it: its windows, and among them the menus and
// pickers open at the moment. Qt gives an open menu the application as its parent but leaves it
// out of the application's children, so a screen reader walking the tree never finds it.
namespace AccessibleApplication {

// From now on the application answers with its open popups among its children, a window under
// an open popup is not reported as activated again, a text field entered by Tab is told as
// focused before anything of its caret, a field the focus leaves drops its selection without a
// word, and the program's own fields read their text whole (AccessibleField). Called once, as the
// program starts; an interface Qt had made for the application before is replaced.
void install();

} // namespace AccessibleApplication
} // namespace pendril
