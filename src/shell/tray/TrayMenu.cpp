/*
 * Builds the tray menu from the More menu, putting the open item and a divider above its first
 * entry so the More menu keeps its own order below.
 */
#include "TrayMenu.h"

#include "ui/popover/HeaderView.h"

namespace pendril {

std::unique_ptr<QMenu> TrayMenu::make(Updater& updater, Windows* windows,
                                      std::function<void()> open, std::function<void()> quit)
{
    std::unique_ptr<QMenu> menu(MoreMenu::make(updater, windows, std::move(quit), nullptr));
    // On an empty menu value(0) yields null, and inserting before null appends instead.
    QAction* first = menu->actions().value(0);
    auto* openItem = new QAction(openTitle, menu.get());
    QObject::connect(openItem, &QAction::triggered, menu.get(), [open = std::move(open)] {
        if (open) {
            open();
        }
    });
    menu->insertAction(first, openItem);
    menu->insertSeparator(first);
    return menu;
}

} // namespace pendril
