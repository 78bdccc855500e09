#pragma once

#include <QMenu>

#include <functional>
#include <memory>

namespace pendril {

class Updater;
class Windows;

// The tray item's menu, for trays that open a menu on a click rather than ask the program (the
// indicator panels): "Open Pendril" first, which opens the popover, then the popover's More menu
// with its texts, order, dividers and update item, following the updater by itself.
namespace TrayMenu {

inline const QString openTitle = QStringLiteral("Open Pendril");

// `windows` may be null (the window items then do nothing); `quit` defaults to the program's
// quit.
std::unique_ptr<QMenu> make(Updater& updater, Windows* windows, std::function<void()> open,
                            std::function<void()> quit = {});

} // namespace TrayMenu
} // namespace pendril
