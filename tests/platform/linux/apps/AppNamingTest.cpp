#include "platform/linux/apps/AppNaming.h"

#include "support/FakeAppCatalog.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// No process has it, so no systemd scope names an app.
constexpr qint64 pid = 999'999'999;

TEST(AppNaming, EveryDesktopNamesAnAppByOneRule)
{
    test::FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Editor"),
                        {QStringLiteral("Editor"), QString()});
    catalog.apps.insert(QStringLiteral("chat"),
                        {QStringLiteral("Chat"), QStringLiteral("ChatWindow")});
    const AppNaming naming(catalog);
    struct Case {
        const char* what;
        AppClues clues;
        std::optional<QString> id;
        std::optional<QString> name;
        bool installed;
    };
    const Case cases[] = {
        {"installed, by its desktop file",
         {{QStringLiteral("org.example.Editor.desktop")}, pid, {QStringLiteral("ChatWindow")}},
         QStringLiteral("org.example.Editor"),
         QStringLiteral("Editor"),
         true},
        {"installed, by its window class (letter case ignored)",
         {{QStringLiteral("../chat")},
          pid,
          {QStringLiteral("Other"), QStringLiteral("chatwindow")}},
         QStringLiteral("chat"),
         QStringLiteral("Chat"),
         true},
        {"not installed: its desktop-file name lasts, the class names it for people",
         {{QStringLiteral("org.example.Unpacked")}, pid, {QStringLiteral("Unpacked")}},
         QStringLiteral("org.example.Unpacked"),
         QStringLiteral("Unpacked"),
         false},
        {"not installed, no plain desktop-file name: its class",
         {{QStringLiteral("/usr/share/applications/x.desktop")}, pid, {QStringLiteral("Stray")}},
         QStringLiteral("Stray"),
         QStringLiteral("Stray"),
         false},
        {"a wlroots app id, no process",
         {{QStringLiteral("stray-tool")}, 0, {QStringLiteral("stray-tool")}},
         QStringLiteral("stray-tool"),
         QStringLiteral("stray-tool"),
         false},
        {"names the records keep for themselves are no app's",
         {{QStringLiteral("away")}, pid, {QStringLiteral("pid.12")}},
         QStringLiteral("pid.999999999"),
         QStringLiteral("pid.12"),
         false},
        {"nothing plain: the process, while it runs",
         {{}, pid, {QStringLiteral("My App")}},
         QStringLiteral("pid.999999999"),
         QStringLiteral("My App"),
         false},
        {"nothing at all", {{}, 0, {}}, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppName name = naming.name(c.clues);
        EXPECT_EQ(name.id, c.id);
        EXPECT_EQ(name.displayName, c.name);
        EXPECT_EQ(name.installed, c.installed);
        EXPECT_EQ(naming.installedApp(c.clues), c.installed ? c.id : std::nullopt);
    }
}

} // namespace
