/*
 * Registers or unregisters a login item, either the system's own or one passed in, and reports
 * whether it is registered.
 */
#include "LaunchAtLogin.h"

namespace pendril::LaunchAtLogin {

void set(bool enabled)
{
    set(enabled, *makeSystemLoginItem());
}

void set(bool enabled, LoginItem& item)
{
    if (enabled) {
        item.registerItem();
    } else {
        item.unregisterItem();
    }
}

bool isEnabled(const LoginItem& item)
{
    return item.isRegistered();
}

} // namespace pendril::LaunchAtLogin
