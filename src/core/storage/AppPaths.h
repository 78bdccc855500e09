#pragma once

#include <QString>

namespace pendril {

// Where the user's data lives: one folder of the program's own in the per-user data folder.
namespace AppPaths {

// The per-user data folder + "/Pendril", worked out anew at each call; nothing is created.
QString dataDirectory();

// The location of the name inside the data folder.
QString file(const QString& name);

} // namespace AppPaths
} // namespace pendril
