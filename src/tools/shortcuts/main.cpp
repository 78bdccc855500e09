// pendril-shortcuts: Pendril's Do Not Disturb shortcuts on Linux, with the command line the
// program expects of a shortcuts tool:
//   pendril-shortcuts list       the shortcut names, one a line
//   pendril-shortcuts run NAME   runs the shortcut named exactly NAME, passing its output and
//                                exit status through
// A shortcut is an executable file in Pendril/Shortcuts in the per-user config folder.

#include "platform/linux/ShortcutsFolder.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace pendril;

namespace {

constexpr int usageStatus = 64;

void complain(const QString& text)
{
    const QByteArray bytes = "pendril-shortcuts: " + text.toUtf8() + "\n";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

int usage()
{
    complain(QStringLiteral("usage: pendril-shortcuts list | pendril-shortcuts run NAME"));
    return usageStatus;
}

int list()
{
    const QStringList names = ShortcutsFolder::names(ShortcutsFolder::path());
    QByteArray out;
    for (const QString& name : names) {
        out += name.toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run(const QString& name)
{
    const QString folder = ShortcutsFolder::path();
    if (const auto refusal = ShortcutsFolder::refusal(name, ShortcutsFolder::names(folder))) {
        complain(*refusal);
        return 1;
    }
    // The shortcut replaces this process, so its output and status are the tool's own.
    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    ::execv(path.constData(), argv);
    complain(QStringLiteral("couldn't run the shortcut: ") +
             QString::fromLocal8Bit(std::strerror(errno)));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        return list();
    }
    if (argc == 3 && std::strcmp(argv[1], "run") == 0) {
        return run(QString::fromLocal8Bit(argv[2]));
    }
    return usage();
}
