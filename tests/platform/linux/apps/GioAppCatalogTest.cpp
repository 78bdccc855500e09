#include "platform/linux/apps/GioAppCatalog.h"

#include "support/EventLoop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

using pendril::GioAppCatalog;
namespace test = pendril::test;

namespace {

// The desktop's folders below the test's home. GIO reads the folder list once per process, so
// every entry is written before the first catalog is made; only the change test adds one later.
class AppCatalog : public testing::Test {
protected:
    static QString home() { return qEnvironmentVariable("HOME"); }
    static QString systemData() { return home() + QStringLiteral("/system-data"); }
    static QString userApplications()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    }
    static QString launchMarker() { return home() + QStringLiteral("/launched"); }

    static void entry(const QString& folder, const QString& file, const QByteArray& lines)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        test::put(folder + u'/' + file, "[Desktop Entry]\nType=Application\n" + lines);
    }

    static void SetUpTestSuite()
    {
        qputenv("XDG_DATA_DIRS", systemData().toUtf8());
        const QString apps = systemData() + QStringLiteral("/applications");
        const QString themed = systemData() + QStringLiteral("/icons/hicolor/48x48/apps");
        ASSERT_TRUE(QDir().mkpath(themed));
        test::put(systemData() + QStringLiteral("/icons/hicolor/index.theme"),
                  "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                  "[48x48/apps]\nSize=48\nType=Fixed\n");
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(themed + QStringLiteral("/fixture-editor.png")));
        ASSERT_TRUE(image.save(themed + QStringLiteral("/application-x-executable.png")));
        ASSERT_TRUE(image.save(home() + QStringLiteral("/chat.png")));

        entry(apps, QStringLiteral("org.example.Editor.desktop"),
              "Name=Editor\nName[de]=Bearbeiter\nExec=true\nIcon=fixture-editor\n"
              "StartupWMClass=EditorWindow\n");
        entry(apps, QStringLiteral("chat.desktop"),
              "Name=Chat\nExec=true\nIcon=" + home().toUtf8() + "/chat.png\n");
        entry(apps + QStringLiteral("/tools"), QStringLiteral("terminal.desktop"),
              "Name=Terminal\nExec=true\nIcon=no-such-icon\n");
        entry(apps, QStringLiteral("helper.desktop"), "Name=Helper\nExec=true\nNoDisplay=true\n");
        entry(apps, QStringLiteral("gone.desktop"),
              "Name=Gone\nExec=/no/such/program\nTryExec=/no/such/program\n");
        entry(apps, QStringLiteral("hidden-by-user.desktop"), "Name=Hidden\nExec=true\n");
        entry(userApplications(), QStringLiteral("hidden-by-user.desktop"),
              "Name=Hidden\nExec=true\nHidden=true\n");
        entry(apps, QStringLiteral("bad id.desktop"), "Name=Bad\nExec=true\n");
        entry(apps, QStringLiteral("launcher.desktop"),
              "Name=Launcher\nExec=touch " + launchMarker().toUtf8() + "\n");
    }
};

TEST_F(AppCatalog, IdsComeFromDesktopFilesAndOnlyInstalledEntriesCount)
{
    const GioAppCatalog catalog;
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("org.example.Editor"), true},
        {QStringLiteral("chat"), true},
        // An entry in a sub-folder takes the folder into its id.
        {QStringLiteral("tools-terminal"), true},
        {QStringLiteral("helper"), true},
        // The program that TryExec names is missing.
        {QStringLiteral("gone"), false},
        // The user's own entry hides the system's.
        {QStringLiteral("hidden-by-user"), false},
        {QStringLiteral("bad id"), false},
        {QStringLiteral("chat.desktop"), false},
        {QStringLiteral("../applications/chat"), false},
        {QStringLiteral("pid.42"), false},
        {QString(), false},
        {QString(256, u'a'), false},
    };
    for (const auto& [id, installed] : cases) {
        EXPECT_EQ(catalog.isInstalled(id), installed) << id.toStdString();
        EXPECT_EQ(catalog.displayName(id).has_value(), installed) << id.toStdString();
    }
    // Entries that ask not to be shown are installed but not listed.
    EXPECT_EQ(catalog.listedApps(), (QStringList{QStringLiteral("chat"), QStringLiteral("launcher"),
                                                 QStringLiteral("org.example.Editor"),
                                                 QStringLiteral("tools-terminal")}));
}

TEST_F(AppCatalog, NamesAreInTheUsersLanguage)
{
    qputenv("LANGUAGE", "de");
    EXPECT_EQ(GioAppCatalog().displayName(QStringLiteral("org.example.Editor")),
              QStringLiteral("Bearbeiter"));
    EXPECT_EQ(GioAppCatalog().displayName(QStringLiteral("chat")), QStringLiteral("Chat"));
    qputenv("LANGUAGE", "en");
    EXPECT_EQ(GioAppCatalog().displayName(QStringLiteral("org.example.Editor")),
              QStringLiteral("Editor"));
}

TEST_F(AppCatalog, IconsComeFromTheThemeOrAFileElseTheGenericIcon)
{
    const GioAppCatalog catalog;
    ASSERT_FALSE(catalog.genericIcon().pixmap(32).isNull());
    // The theme's generic icon comes before the bundled one.
    EXPECT_EQ(catalog.genericIcon().name(), QStringLiteral("application-x-executable"));

    const QIcon themed = catalog.icon(QStringLiteral("org.example.Editor"));
    EXPECT_EQ(themed.name(), QStringLiteral("fixture-editor"));
    EXPECT_FALSE(themed.pixmap(48).isNull());
    const QIcon file = catalog.icon(QStringLiteral("chat"));
    EXPECT_NE(file.cacheKey(), catalog.genericIcon().cacheKey());
    EXPECT_FALSE(file.pixmap(48).isNull());

    for (const QString& id : {QStringLiteral("tools-terminal"), QStringLiteral("gone"),
                              QStringLiteral("pid.42"), QString()}) {
        EXPECT_EQ(catalog.icon(id).cacheKey(), catalog.genericIcon().cacheKey())
            << id.toStdString();
    }
}

TEST_F(AppCatalog, AWindowClassNamesItsAppByStartupClassOrId)
{
    const GioAppCatalog catalog;
    EXPECT_EQ(catalog.appForWindowClass(QStringLiteral("EditorWindow")),
              QStringLiteral("org.example.Editor"));
    EXPECT_EQ(catalog.appForWindowClass(QStringLiteral("editorwindow")),
              QStringLiteral("org.example.Editor"));
    EXPECT_EQ(catalog.appForWindowClass(QStringLiteral("Chat")), QStringLiteral("chat"));
    EXPECT_EQ(catalog.appForWindowClass(QStringLiteral("Gone")), std::nullopt);
    EXPECT_EQ(catalog.appForWindowClass(QString()), std::nullopt);
}

TEST_F(AppCatalog, LaunchStartsAnInstalledEntryOnly)
{
    GioAppCatalog catalog;
    EXPECT_FALSE(catalog.launch(QStringLiteral("gone")));
    EXPECT_FALSE(catalog.launch(QStringLiteral("../applications/launcher")));
    ASSERT_TRUE(catalog.launch(QStringLiteral("launcher")));
    EXPECT_TRUE(test::waitUntil([] { return QFile::exists(launchMarker()); }, 20000));
}

TEST_F(AppCatalog, AnEntryAddedLaterIsAnnounced)
{
    GioAppCatalog catalog;
    int changes = 0;
    QObject::connect(&catalog, &GioAppCatalog::changed, [&] { ++changes; });
    EXPECT_FALSE(catalog.isInstalled(QStringLiteral("added-later")));

    entry(userApplications(), QStringLiteral("added-later.desktop"), "Name=Added\nExec=true\n");
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }, 20000));
    EXPECT_EQ(catalog.displayName(QStringLiteral("added-later")), QStringLiteral("Added"));
}

} // namespace
