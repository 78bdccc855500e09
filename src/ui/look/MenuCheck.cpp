#include "MenuCheck.h"

#include <QAction>
#include <QIcon>
#include <QVariant>

namespace pendril::MenuCheck {

namespace {

const char* const keptProperty = "pendrilKeepsItsCheck";

} // namespace

void mark(QAction& action, bool current, const QIcon& checkmark)
{
    if (!action.property(keptProperty).toBool()) {
        action.setProperty(keptProperty, true);
        // A trigger toggles a checkable item: the current one stays checked.
        QObject::connect(&action, &QAction::toggled, &action, [item = &action](bool checked) {
            if (!checked && item->isCheckable()) {
                item->setChecked(true);
            }
        });
    }
    action.setIcon(current ? checkmark : QIcon());
    action.setIconVisibleInMenu(current);
    // The look draws a checked item with an icon as the icon alone: no second mark.
    action.setCheckable(current);
    action.setChecked(current);
}

} // namespace pendril::MenuCheck
