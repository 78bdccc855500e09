#pragma once

#include "WindowEnvironment.h"
#include "app/Pane.h"

class QWidget;

namespace pendril {

// Builds the detail view of each pane: one entry per pane, so adding a pane's view is one local
// edit in PaneFactory.cpp. The window calls it on every change of pane and destroys the previous
// view, so a pane starts with its initial state each time it is shown.
namespace PaneFactory {

// A new view for `pane`, owned by `parent`.
QWidget* make(Pane pane, const WindowEnvironment& environment, QWidget* parent);

} // namespace PaneFactory
} // namespace pendril
