#pragma once

#include "support/TestFiles.h"

#include <QFile>
#include <QString>

namespace pendril::test {

// Writes a POSIX shell script to the path and makes it executable; returns the path.
inline QString writeScript(const QString& path, const QByteArray& body)
{
    put(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace pendril::test
