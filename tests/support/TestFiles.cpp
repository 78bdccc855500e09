/*
 * File helpers for tests that read, write and stat paths, reporting failures through gtest.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace pendril::test {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT returns only from put, so the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Masking with 07777 drops the file-type bits and keeps permissions, setuid, setgid and
    // sticky, for example 0600.
    return status.st_mode & 07777;
}

} // namespace pendril::test
