#pragma once

#include <QString>

namespace pendril {

// Where the program finds the files installed with it: next to the executable in the build
// tree ("resources/" beside it), else in the installed share folder ("../share/pendril/").
namespace Resources {

// The existing file or folder at the relative path, or an empty text when none is there. The
// path is one of the program's own, never one built from outside text.
QString find(const QString& relativePath);

// A program installed next to this one (for example "pendril-shortcuts"); the path beside the
// running executable, whether or not it exists.
QString helperProgram(const QString& name);

} // namespace Resources
} // namespace pendril
