// pendril-viewshot: draws one view offscreen from a named fixture to a PNG, so a view can be
// looked at without a desktop. A developer tool: built with the program, never installed.

#include "Viewshot.h"
#include "ui/look/LookStyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// One line on stderr, prefixed with the tool's name, and 1 as the exit code.
int fail(const QString& message)
{
    std::fprintf(stderr, "pendril-viewshot: %s\n", qPrintable(message));
    return 1;
}

// The offscreen platform says on every window that it cannot pass size hints on to a window
// manager it does not have; the tool promises one line on failure, so that notice is dropped.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    // Only warnings that mention propagateSizeHints are dropped; every other message is formatted
    // with Qt's log pattern and printed.
    if (type == QtWarningMsg && message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Reads the scale before the application exists: Qt takes it from the environment at start.
QByteArray scaleArgument(int argc, char** argv)
{
    // The first "--scale" followed by a value wins; a trailing "--scale" with nothing after it
    // leaves the default "1".
    for (int index = 1; index + 1 < argc; ++index) {
        if (qstrcmp(argv[index], "--scale") == 0) {
            return argv[index + 1];
        }
    }
    return "1";
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's data or desktop: a temporary home, the offscreen platform.
    QTemporaryDir home;
    // Fails before any environment variable is touched.
    if (!home.isValid()) {
        return fail(QStringLiteral("cannot make a temporary folder"));
    }
    const QByteArray root = home.path().toUtf8();
    // Each variable gets its own subfolder named after it, such as <tmp>/HOME; only the runtime
    // folder is created here.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        qputenv(name, root + "/" + name);
    }
    // Qt checks that the runtime folder exists and is the user's alone.
    QDir().mkpath(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"));
    // Owner-only read, write and execute, the permissions Qt requires of the runtime folder.
    QFile::setPermissions(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set before QApplication exists, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray scale = scaleArgument(argc, argv);
    bool scaleOk = false;
    const double factor = scale.toDouble(&scaleOk);
    // 1 and 8 are allowed; 0.5, 9 and any text are refused, and a NaN fails both comparisons, so
    // it is refused too.
    if (!scaleOk || !(factor >= 1 && factor <= 8)) {
        return fail(QStringLiteral("--scale takes a number from 1 to 8"));
    }
    // The text is passed on as given, so "2.0" reaches Qt unchanged.
    qputenv("QT_SCALE_FACTOR", scale);

    // Installed before QApplication, so the notices raised while it starts are filtered too.
    qInstallMessageHandler(quietOffscreenNotices);
    QApplication application(argc, argv);
    // Drawn as the program draws them.
    pendril::LookStyle::apply();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws one of Pendril's views to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("List views and fixtures."));
    const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("The view."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption fixture(QStringLiteral("fixture"), QStringLiteral("Its fixture."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption scheme(QStringLiteral("scheme"), QStringLiteral("light or dark."),
                                    QStringLiteral("SCHEME"), QStringLiteral("light"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("WxH in points."),
                                  QStringLiteral("SIZE"));
    // Declared so the parser accepts --scale; its value has already been read by scaleArgument.
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Pixels per point, 1 to 8."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption reduceMotion(QStringLiteral("reduce-motion"),
                                          QStringLiteral("Draw as with Reduce Motion on."));
    const QCommandLineOption pane(QStringLiteral("pane"),
                                  QStringLiteral("The main window on this pane."),
                                  QStringLiteral("NAME"));
    // Repeatable: parser.values gives every occurrence in command-line order.
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("A setting stored first (repeatable)."),
                                 QStringLiteral("KEY=VALUE"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The PNG to write."), QStringLiteral("FILE"));
    parser.addOptions(
        {list, view, fixture, scheme, size, scaleOption, reduceMotion, pane, set, output});
    // A mistyped option must not be taken for something else: refused, with the usage.
    const auto refuse = [&parser](const QString& message) {
        fail(message);
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    };
    // parse, unlike process, reports an unknown option instead of exiting, so the usage can be
    // printed after it.
    if (!parser.parse(QApplication::arguments())) {
        return refuse(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(QStringLiteral("unexpected argument \"") +
                      parser.positionalArguments().constFirst() +
                      QStringLiteral("\" (the picture goes to -o FILE)"));
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // showHelp prints the help and exits the process.
        parser.showHelp();
    }

    const pendril::viewshot::ViewRegistry registry = pendril::viewshot::allViews();
    // --list needs neither a view nor -o; it prints "name: fixtures" per view, then the pane
    // fixtures, and exits with 0.
    if (parser.isSet(list)) {
        QTextStream out(stdout);
        for (const auto& entry : registry.entries()) {
            out << entry.name << ": " << entry.fixtures.join(QLatin1Char(' ')) << '\n';
        }
        QStringList paneFixtures;
        for (const auto& paneFixture : registry.paneFixtures()) {
            paneFixtures << paneFixture.name;
        }
        out << "--pane NAME: " << paneFixtures.join(QLatin1Char(' ')) << '\n';
        return 0;
    }

    pendril::viewshot::Request request;
    request.view = parser.value(view);
    request.fixture = parser.value(fixture);
    request.reduceMotion = parser.isSet(reduceMotion);
    request.pane = parser.value(pane);
    request.settings = parser.values(set);
    const QString schemeName = parser.value(scheme);
    // Only "light", the default, and "dark" are accepted; any other value is refused.
    if (schemeName == QLatin1String("dark")) {
        request.scheme = pendril::ColorScheme::dark;
    } else if (schemeName != QLatin1String("light")) {
        return fail(QStringLiteral("--scheme is light or dark, not \"%1\"").arg(schemeName));
    }
    // Without --size the request keeps an empty QSize, so the view's own size is used.
    if (parser.isSet(size)) {
        const auto parsed = pendril::viewshot::parseSize(parser.value(size));
        if (!parsed) {
            return fail(QStringLiteral("--size is WxH, not \"%1\"").arg(parser.value(size)));
        }
        request.size = *parsed;
    }
    // Checked after the scheme and size, so a bad value there is reported first.
    if (request.view.isEmpty() && request.pane.isEmpty()) {
        return fail(QStringLiteral("--view NAME or --pane NAME is needed (--list shows them)"));
    }
    const QString file = parser.value(output);
    if (file.isEmpty()) {
        return fail(QStringLiteral("-o FILE.png is needed"));
    }

    // Either the image or a one-line message; both exit paths below return 1 on failure.
    const auto result = pendril::viewshot::render(registry, request);
    if (const auto* error = std::get_if<QString>(&result)) {
        return fail(*error);
    }
    if (!std::get<QImage>(result).save(file, "PNG")) {
        return fail(QStringLiteral("cannot write %1").arg(file));
    }
    return 0;
}
