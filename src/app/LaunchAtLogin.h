#pragma once

#include "platform/LoginItem.h"

namespace pendril {

// Switches whether the program starts when the user logs in, for the general settings pane.
// Nothing is stored: the login item itself is the setting.
namespace LaunchAtLogin {

// Throws LoginItemError, unchanged from the system, when the change is refused.
void set(bool enabled);
void set(bool enabled, LoginItem& item);

// Whether the program starts at login now, read from the login item itself.
bool isEnabled(const LoginItem& item);

} // namespace LaunchAtLogin
} // namespace pendril
