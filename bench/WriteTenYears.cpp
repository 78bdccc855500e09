// Writes the benchmarks' ten-year history into a data folder as the program keeps it, so the
// program itself can be measured on a long history: pendril-write-ten-years DATA_FOLDER.

#include "TenYears.h"
#include "core/storage/JSONStore.h"

#include <QDir>

#include <cstdio>
#include <cstring>

using namespace pendril;

namespace {

constexpr const char* usage =
    "usage: pendril-write-ten-years [--] DATA_FOLDER\n"
    "\n"
    "Writes ten years of focus sessions into DATA_FOLDER/sessions.json (about 24 MB), as Pendril\n"
    "keeps them, making the folder when it is missing. A folder whose name begins with \"-\"\n"
    "follows \"--\".\n"
    "\n"
    "  -h, --help   show this help\n";

int refuse(const char* what, const char* argument)
{
    std::fprintf(stderr, "pendril-write-ten-years: %s%s\n%s", what, argument, usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // An option it does not know is refused rather than taken for the folder to write into.
    const char* folderArgument = nullptr;
    bool options = true;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options &&
                   (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)) {
            std::fputs(usage, stdout);
            return 0;
        } else if (options && argument[0] == '-') {
            return refuse("unknown option ", argument);
        } else if (folderArgument != nullptr) {
            return refuse("one data folder only, not also ", argument);
        } else {
            folderArgument = argument;
        }
    }
    if (folderArgument == nullptr || folderArgument[0] == '\0') {
        return refuse("a data folder is needed", "");
    }
    const QString folder = QString::fromLocal8Bit(folderArgument);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "pendril-write-ten-years: cannot make %s\n", folderArgument);
        return 1;
    }
    try {
        JSONStore<QList<FocusSession>>(folder + QStringLiteral("/sessions.json"))
            .save(bench::tenYears());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pendril-write-ten-years: cannot write the history: %s\n",
                     error.what());
        return 1;
    }
    return 0;
}
