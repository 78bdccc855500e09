#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace pendril::test {

// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray contents(const QString& path);

// Writes the bytes to a new or existing file; fails the test when it cannot.
void put(const QString& path, const QByteArray& bytes);

// The permission bits of a file or folder.
mode_t modeOf(const QString& path);

} // namespace pendril::test
