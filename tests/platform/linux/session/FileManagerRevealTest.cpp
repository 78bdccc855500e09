// Runs on a private session bus (dbus-run-session) against a fake file manager registered on its
// own connection, so every call crosses the bus as a real message.

#include "platform/linux/session/FileManagerReveal.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QUrl>

using namespace pendril;

// The file manager's side of the interface, recording the URIs of each call.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;
    // While set, every call is answered with an error.
    bool failing = false;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
        if (failing) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("no window"));
        }
    }
};

namespace {

// A reveal on the test's bus, with the fallback recorded, and a fake file manager that is on
// the bus only when asked.
struct Harness {
    QStringList openedFolders;
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                               QStringLiteral("fake-file-manager"));
    FakeFileManager fake;
    FileManagerReveal reveal{QDBusConnection::sessionBus(),
                             [this](const QString& folder) { openedFolders << folder; }};

    Harness()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        EXPECT_TRUE(connection.registerObject(FileManagerReveal::path, &fake,
                                              QDBusConnection::ExportAllSlots));
    }

    ~Harness()
    {
        connection.unregisterService(FileManagerReveal::service);
        connection.unregisterObject(FileManagerReveal::path);
    }

    void appear()
    {
        EXPECT_TRUE(connection.registerService(FileManagerReveal::service))
            << "the name is taken: run under dbus-run-session, not on a desktop's bus";
    }
};

} // namespace

TEST(FileManagerReveal, SendsTheItemAsOneEncodedFileUri)
{
    Harness h;
    h.appear();
    const std::vector<std::pair<QString, QString>> cases{
        {"/home/ada/.local/share/Pendril", "file:///home/ada/.local/share/Pendril"},
        {"/home/ada/.local/share/Pendril/Backups/",
         "file:///home/ada/.local/share/Pendril/Backups"},
        {"/tmp/a b/#1 100%.json", "file:///tmp/a%20b/%231%20100%25.json"},
        {"/tmp/x'; rm -rf ~ \n.json", "file:///tmp/x';%20rm%20-rf%20~%20%0A.json"},
        {"/tmp/caf\u00e9", "file:///tmp/caf%C3%A9"},
    };
    for (const auto& [item, uri] : cases) {
        h.fake.shown.clear();
        h.reveal.reveal(item);
        ASSERT_TRUE(test::waitUntil([&] { return !h.fake.shown.isEmpty(); })) << item.toStdString();
        ASSERT_EQ(h.fake.shown, QList<QStringList>{{uri}}) << item.toStdString();
        EXPECT_EQ(QUrl(h.fake.shown[0][0]).toLocalFile(), QDir::cleanPath(item));
    }
    test::runEventLoop(50);
    EXPECT_TRUE(h.openedFolders.isEmpty());
}

TEST(FileManagerReveal, FallsBackToTheParentFolderWhenNoFileManagerAnswers)
{
    // No file manager on the bus: the bus answers with an error.
    {
        Harness h;
        Log::Capture log;
        h.reveal.reveal(QStringLiteral("/home/ada/.local/share/Pendril/Backups"));
        ASSERT_TRUE(test::waitUntil([&] { return !h.openedFolders.isEmpty(); }));
        EXPECT_EQ(h.openedFolders, QStringList{"/home/ada/.local/share/Pendril"});
        EXPECT_EQ(log.lines().size(), 1);
    }
    // A file manager that refuses.
    {
        Harness h;
        h.appear();
        h.fake.failing = true;
        h.reveal.reveal(QStringLiteral("/tmp/a b/export.json"));
        ASSERT_TRUE(test::waitUntil([&] { return !h.openedFolders.isEmpty(); }));
        EXPECT_EQ(h.openedFolders, QStringList{"/tmp/a b"});
        EXPECT_EQ(h.fake.shown.size(), 1);
    }
    // No bus at all: at once.
    {
        QStringList opened;
        FileManagerReveal reveal(QDBusConnection(QStringLiteral("never-connected")),
                                 [&](const QString& folder) { opened << folder; });
        reveal.reveal(QStringLiteral("/srv/data/Pendril"));
        EXPECT_EQ(opened, QStringList{"/srv/data"});
    }
}

TEST(FileManagerReveal, AnAnswerAfterTheRevealIsGoneDoesNothing)
{
    Harness h;
    h.appear();
    h.fake.failing = true;
    QStringList opened;
    auto reveal = std::make_unique<FileManagerReveal>(
        QDBusConnection::sessionBus(), [&](const QString& folder) { opened << folder; });
    reveal->reveal(QStringLiteral("/tmp/x.json"));
    reveal.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !h.fake.shown.isEmpty(); }));
    test::runEventLoop(100);
    EXPECT_TRUE(opened.isEmpty());
}

#include "FileManagerRevealTest.moc"
