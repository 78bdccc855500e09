/*
 * Marks menu actions as destructive with a dynamic property on the QAction itself. When a LookMenu
 * builds each item's style option, it colours an enabled destructive item's text roles in the
 * theme's destructive colour. Disabled items keep the default disabled look.
 */
#include "LookMenu.h"

#include "Theme.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace pendril {

namespace {

const char* const destructiveProperty = "pendrilDestructive";

} // namespace

LookMenu::LookMenu(QWidget* parent)
    : QMenu(parent)
{
}

void LookMenu::setDestructive(QAction* action)
{
    action->setProperty(destructiveProperty, true);
}

bool LookMenu::isDestructive(const QAction* action)
{
    // A null action, or one never marked, reads as not destructive.
    return action != nullptr && action->property(destructiveProperty).toBool();
}

void LookMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled()) {
        return;
    }
    // Looked up as the menu is drawn, so an open menu follows a scheme switch.
    const QColor& red = Theme::color(Theme::Role::destructive, Theme::scheme());
    // Only the Active and Inactive groups change, so the Disabled colours stay untouched.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
            option->palette.setColor(group, role, red);
        }
    }
}

} // namespace pendril
