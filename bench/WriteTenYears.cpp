// Writes the benchmarks' ten-year history into a data folder as the program keeps it, so the
// program itself can be measured on a long history: pendril-write-ten-years DATA_FOLDER.

#include "TenYears.h"
#include "core/storage/JSONStore.h"

#include <QDir>

#include <cstdio>

using namespace pendril;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        JSONStore<QList<FocusSession>>(folder + QStringLiteral("/sessions.json"))
            .save(bench::tenYears());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the history: %s\n", error.what());
        return 1;
    }
    return 0;
}
