#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace pendril {

// Which notification server runs: the name it gives itself (the first answer of
// GetServerInformation, "Plasma", "gnome-shell", "dunst"...). The bus may start the desktop's
// server to answer, as it would for the first notification.
namespace NotificationServerName {

// None when no server answers within the wait. Blocks: called off the main thread.
std::optional<QString> ask(const QDBusConnection& bus, int timeoutMilliseconds = 5000);

} // namespace NotificationServerName
} // namespace pendril
