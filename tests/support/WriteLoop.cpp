// Test helper: rewrites the file named on the command line, owner-only, over and over with
// 8 MB of one repeated letter (a different one each time), printing a line before each write,
// until it is killed.
#include "core/storage/FileSystem.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: pendril_write_loop FILE\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (int i = 0;; ++i) {
        const QByteArray bytes(8 << 20, static_cast<char>('a' + i % 26));
        std::puts("writing");
        std::fflush(stdout);
        pendril::FileSystem::local().writePrivate(path, bytes);
    }
}
