#pragma once

#include "ui/look/PillTabs.h"

namespace pendril {

// The popover's two tabs.
enum class PopoverTab { tasks, progress };

// "Tasks" and "Progress": the raw values, which are also the titles.
QString title(PopoverTab tab);

// The strip that picks the popover's tab: a PillTabs with the two titles, semibold when
// selected, with the tabs' keys in its tooltip.
class TabSwitcher : public PillTabs {
    Q_OBJECT

public:
    static inline const QString tooltip = QStringLiteral("Tasks Ctrl+1 \u00b7 Progress Ctrl+2");

    explicit TabSwitcher(QWidget* parent = nullptr);

    PopoverTab tab() const;
    void setTab(PopoverTab tab, bool animated);

signals:
    // The user clicked a segment.
    void picked(pendril::PopoverTab tab);
};

} // namespace pendril
