/*
 * Names the popover's two tabs and wraps PillTabs as a strip whose item values are the PopoverTab
 * values cast to int. tab() and setTab() convert between the two, and user activation is
 * re-emitted as picked().
 */
#include "TabSwitcher.h"

#include "ui/look/Fonts.h"

namespace pendril {

QString title(PopoverTab tab)
{
    switch (tab) {
    case PopoverTab::tasks:
        return QStringLiteral("Tasks");
    case PopoverTab::progress:
        return QStringLiteral("Progress");
    }
    // Reached only for a value outside the enum, returning an empty title instead of falling off
    // the end.
    return {};
}

TabSwitcher::TabSwitcher(QWidget* parent)
    : PillTabs(parent)
{
    setItems({{int(PopoverTab::tasks), title(PopoverTab::tasks)},
              {int(PopoverTab::progress), title(PopoverTab::progress)}});
    setMinimumSegmentHeight(24);
    setTitleFonts(Fonts::system(12, QFont::DemiBold), Fonts::system(12, QFont::Medium));
    setToolTip(tooltip);
    setSelection(int(PopoverTab::tasks));
    // activated carries the int given in setItems, so it casts straight back to the enum.
    connect(this, &PillTabs::activated, this,
            [this](const QVariant& value) { emit picked(PopoverTab(value.toInt())); });
}

PopoverTab TabSwitcher::tab() const
{
    return PopoverTab(selection().toInt());
}

void TabSwitcher::setTab(PopoverTab tab, bool animated)
{
    setSelection(int(tab), animated);
}

} // namespace pendril
