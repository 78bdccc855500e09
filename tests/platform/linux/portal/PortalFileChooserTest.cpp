// Runs on a private session bus (dbus-run-session) against a fake portal on its own connection,
// so every request, answer and response crosses the bus as a real message.

#include "platform/linux/portal/PortalFileChooser.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"
#include "support/FakeFileChooser.h"
#include "support/FakeFileChooserPortal.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QTemporaryDir>

using namespace pendril;
using test::FakeFileChooserPortal;
using test::waitUntil;

namespace {

using Replies = QList<std::optional<QString>>;

// A chooser on the test's bus whose fallback records what it is asked and answers `fallback`.
struct Harness {
    // The fake portal has its own named connection and stays off the bus until publish() is
    // called.
    FakeFileChooserPortal portal{QStringLiteral("fake-file-chooser-portal")};
    // Points into the fallback chooser, which the chooser owns after the move. It is only valid
    // while the chooser exists.
    test::FakeFileChooser* fallback = nullptr;
    std::unique_ptr<PortalFileChooser> chooser;
    Replies replies;

    // The window function returns a fixed handle, which the tests expect as the portal call's
    // parent window.
    Harness()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        auto own = std::make_unique<test::FakeFileChooser>();
        own->answer = QStringLiteral("/home/ada/own.json");
        fallback = own.get();
        chooser = std::make_unique<PortalFileChooser>(
            QDBusConnection::sessionBus(), [] { return QStringLiteral("x11:3a00007"); },
            std::move(own));
    }

    void publish() { EXPECT_TRUE(portal.publish()) << "run under dbus-run-session"; }

    // Each reply the chooser gives is appended, so the tests can count replies and check that no
    // second reply comes for one request.
    PortalFileChooser::Reply record()
    {
        return [this](const std::optional<QString>& path) { replies << path; };
    }

    // portal.calls builds up across requests, so a second request waits for a count of 2.
    bool asked(qsizetype calls = 1)
    {
        return waitUntil([&] { return portal.calls.size() >= calls; });
    }
};

QVariantMap uris(const QStringList& list)
{
    return {{QStringLiteral("uris"), list}};
}

// Struct and array options arrive as QDBusArgument. Their signature checks the exact bus type, for
// example "a(sa(us))": an array of (name, array of (number, pattern)).
QString signatureOf(const QVariant& value)
{
    return value.value<QDBusArgument>().currentSignature();
}

} // namespace

TEST(PortalFileChooser, AsksTheDesktopsChooserForJsonModalToTheWindowAndHandsBackTheChoice)
{
    Harness h;
    h.publish();
    h.chooser->chooseFileToSave(QStringLiteral("Pendril Backup 2026-03-14.json"),
                                QStringLiteral("Export"), h.record());
    ASSERT_TRUE(h.asked());
    FakeFileChooserPortal::Call save = h.portal.calls.constLast();
    EXPECT_EQ(save.method, "SaveFile");
    EXPECT_EQ(save.parentWindow, "x11:3a00007");
    EXPECT_EQ(save.title, "Save As");
    EXPECT_EQ(save.options.value("accept_label"), "Export");
    EXPECT_EQ(save.options.value("current_name"), "Pendril Backup 2026-03-14.json");
    EXPECT_EQ(save.options.value("modal"), true);
    EXPECT_EQ(signatureOf(save.options.value("filters")), "a(sa(us))");
    EXPECT_EQ(signatureOf(save.options.value("current_filter")), "(sa(us))");
    // The folder is sent as a byte array ending in a NUL byte, not as a string.
    EXPECT_TRUE(save.options.value("current_folder").toByteArray().endsWith('\0'));
    // The request object's name carries the token, so the answer is heard from the start.
    EXPECT_TRUE(save.handle.endsWith(u'/' + save.options.value("handle_token").toString()));

    // Response code 0 with a percent-encoded URI. The reply is the decoded local path: %20 becomes
    // a space and the UTF-8 escapes become é.
    ASSERT_TRUE(
        h.portal.respond(0, uris({"file:///home/ada/Backups/Pendril%20%C3%A9t%C3%A9.json"})));
    ASSERT_TRUE(waitUntil([&] { return h.replies.size() == 1; }));
    EXPECT_EQ(h.replies[0], "/home/ada/Backups/Pendril \u00e9t\u00e9.json");

    h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
    ASSERT_TRUE(h.asked(2));
    const FakeFileChooserPortal::Call open = h.portal.calls.constLast();
    EXPECT_EQ(open.method, "OpenFile");
    EXPECT_EQ(open.title, "Open");
    EXPECT_EQ(open.options.value("accept_label"), "Import");
    EXPECT_EQ(open.options.value("multiple"), false);
    // Each request gets a fresh token, so the two requests have different request paths.
    EXPECT_NE(open.options.value("handle_token"), save.options.value("handle_token"));
    ASSERT_TRUE(h.portal.respond(0, uris({"file:///home/ada/Backups/old.json"})));
    ASSERT_TRUE(waitUntil([&] { return h.replies.size() == 2; }));
    EXPECT_EQ(h.replies[1], "/home/ada/Backups/old.json");
    // The fallback dialog is only used when the portal cannot be asked.
    EXPECT_TRUE(h.fallback->requests.isEmpty());
}

// Each case pairs how the portal handles the request with whether the fallback dialog answers
// instead.
TEST(PortalFileChooser, CancelGivesNothingWhileWithoutAPortalTheOwnDialogAsks)
{
    // How the portal deals with the request -> whether Pendril's own dialog asks.
    struct Case {
        const char* name;
        bool onBus;
        FakeFileChooserPortal::Answer answer;
        // The response sent, when the call was taken.
        uint code;
        bool ownDialog;
    };
    using Answer = FakeFileChooserPortal::Answer;
    for (const Case& c : {Case{"no portal", false, Answer::handle, 0, true},
                          Case{"no file chooser", true, Answer::error, 0, true},
                          Case{"an answer of another shape", true, Answer::text, 0, true},
                          Case{"the user cancels", true, Answer::handle, 1, false},
                          // Escape or the close button.
                          Case{"the dialog is closed", true, Answer::handle, 2, false}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.onBus) {
            h.publish();
        }
        h.portal.answer = c.answer;
        Log::Capture log;
        h.chooser->chooseFileToSave(QStringLiteral("Pendril Backup.json"), QStringLiteral("Export"),
                                    h.record());
        // A response is only sent when the portal took the call and returned a handle. In the
        // other cases the chooser must fall back on its own.
        if (c.onBus && c.answer == Answer::handle) {
            ASSERT_TRUE(h.asked());
            ASSERT_TRUE(h.portal.respond(c.code));
        }
        ASSERT_TRUE(waitUntil([&] { return !h.replies.isEmpty(); }));
        if (c.ownDialog) {
            EXPECT_EQ(h.fallback->requests, QStringList{"save Pendril Backup.json Export"});
            EXPECT_EQ(h.replies, Replies{"/home/ada/own.json"});
            // Falling back writes exactly one log line. A cancel writes nothing.
            EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(h.fallback->requests.isEmpty());
            EXPECT_EQ(h.replies, Replies{std::nullopt});
        }
        // One reply per request, whatever comes later.
        h.portal.respond(0, uris({"file:///home/ada/late.json"}));
        test::runEventLoop(50);
        // The late success response to a finished request adds no second reply.
        EXPECT_EQ(h.replies.size(), 1);
    }
}

// A Response signal only counts if it comes from the portal's own connection and its results are a
// map.
TEST(PortalFileChooser, OnlyThePortalsOwnResponseOfTheInterfacesShapeCounts)
{
    Harness h;
    h.publish();
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-client"));
    h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
    ASSERT_TRUE(h.asked());
    const QString handle = h.portal.calls.constLast().handle;

    // Another client on the bus names a file of its choosing on the request's path.
    QDBusMessage forged = QDBusMessage::createSignal(handle, PortalFileChooser::requestInterface,
                                                     QStringLiteral("Response"));
    forged << 0u << QVariant::fromValue(uris({"file:///home/ada/.ssh/id_rsa"}));
    // The forged signal uses the real request path and the correct shape. It is ignored because it
    // comes from another sender.
    ASSERT_TRUE(other.send(forged));
    test::runEventLoop(100);
    EXPECT_TRUE(h.replies.isEmpty());

    // The portal's own answer of another shape ends the request with nothing.
    Log::Capture log;
    // The portal's response carries a bare string where a map is expected. This ends the request
    // with no file and one log line, and the fallback is not used.
    ASSERT_TRUE(h.portal.respondWith(handle, {0u, QStringLiteral("file:///home/ada/x.json")}));
    ASSERT_TRUE(waitUntil([&] { return !h.replies.isEmpty(); }));
    EXPECT_EQ(h.replies, Replies{std::nullopt});
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(h.fallback->requests.isEmpty());
    // Frees the connection name, so later tests that connect under it get a fresh connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("other-client"));
}

TEST(PortalFileChooser, ANewRequestClosesTheOpenDialogAndAsksAgain)
{
    // Whether the portal had answered the first call when the user asked again: a portal that
    // hangs never answers, or answers and never sends the response.
    for (const bool answerRead : {false, true}) {
        SCOPED_TRACE(answerRead ? "answered" : "not yet answered");
        Harness h;
        h.publish();
        h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
        ASSERT_TRUE(h.asked());
        const QString first = h.portal.calls.constLast().handle;
        if (answerRead) {
            test::runEventLoop(100);
        }
        h.chooser->chooseFileToSave(QStringLiteral("b.json"), QStringLiteral("Export"), h.record());
        ASSERT_TRUE(h.asked(2));
        // The first dialog is closed and chose nothing; the newest is the one that counts.
        ASSERT_TRUE(waitUntil([&] { return h.portal.closed == QStringList{first}; }));
        EXPECT_EQ(h.replies, Replies{std::nullopt});
        // A late response on the first path is ignored, and only the second request's response is
        // passed on.
        h.portal.respondWith(first, {0u, QVariant::fromValue(uris({"file:///tmp/late.json"}))});
        ASSERT_TRUE(h.portal.respond(0, uris({"file:///tmp/b.json"})));
        ASSERT_TRUE(waitUntil([&] { return h.replies.size() == 2; }));
        EXPECT_EQ(h.replies[1], "/tmp/b.json");
        test::runEventLoop(50);
        EXPECT_EQ(h.replies.size(), 2);
        EXPECT_TRUE(h.fallback->requests.isEmpty());
    }
}

TEST(PortalFileChooser, APortalThatLeavesTheBusEndsItsRequestAndTheNextOneAsksAgain)
{
    Harness h;
    h.publish();
    Log::Capture log;
    h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
    ASSERT_TRUE(h.asked());
    // Its answer read, and then it crashes without a response.
    test::runEventLoop(100);
    // The portal drops off the bus after answering, so no response will ever come. The chooser
    // ends the request with nullopt and logs once.
    h.portal.leave();
    ASSERT_TRUE(waitUntil([&] { return !h.replies.isEmpty(); }));
    EXPECT_EQ(h.replies, Replies{std::nullopt});
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();

    // Started again (the bus starts a portal on demand): asked as usual.
    h.publish();
    // After a request ended this way, the next request goes to the portal again, not to the
    // fallback.
    h.chooser->chooseFileToSave(QStringLiteral("b.json"), QStringLiteral("Export"), h.record());
    ASSERT_TRUE(h.asked(2));
    ASSERT_TRUE(h.portal.respond(0, uris({"file:///tmp/b.json"})));
    ASSERT_TRUE(waitUntil([&] { return h.replies.size() == 2; }));
    EXPECT_EQ(h.replies[1], "/tmp/b.json");
    EXPECT_TRUE(h.fallback->requests.isEmpty());
}

TEST(PortalFileChooser, AnAnswerNamingAnotherRequestObjectIsFollowed)
{
    Harness h;
    h.publish();
    // The portal answers with a request path other than the one the chooser expected. The response
    // is sent on that path, and the chooser still picks it up.
    h.portal.answer = FakeFileChooserPortal::Answer::otherHandle;
    h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
    ASSERT_TRUE(h.asked());
    // Give the answer time to be read before the response is sent.
    test::runEventLoop(100);
    ASSERT_TRUE(h.portal.respond(0, uris({"file:///tmp/old-portal.json"})));
    ASSERT_TRUE(waitUntil([&] { return !h.replies.isEmpty(); }));
    EXPECT_EQ(h.replies, Replies{"/tmp/old-portal.json"});
}

TEST(PortalFileChooser, AChooserThatGoesClosesItsDialogsAndNeverReplies)
{
    Harness h;
    h.publish();
    h.chooser->chooseFileToOpen(QStringLiteral("Import"), h.record());
    ASSERT_TRUE(h.asked());
    const QString handle = h.portal.calls.constLast().handle;
    test::runEventLoop(50);
    // Destroying the chooser closes its open request on the portal. Later responses never reach
    // the reply callback.
    h.chooser.reset();
    ASSERT_TRUE(waitUntil([&] { return h.portal.closed == QStringList{handle}; }));
    h.portal.respond(0, uris({"file:///tmp/late.json"}));
    test::runEventLoop(50);
    EXPECT_TRUE(h.replies.isEmpty());
}

TEST(PortalFileChooser, OnlyAFileOfThisMachineIsChosen)
{
    // The first of several URIs is used. "localhost" counts as this machine and %23 decodes to #.
    // These yield no file: another host, another scheme, a relative path, "file:" without "//", an
    // empty list, uris given as a string instead of a list, and a missing key.
    const std::vector<std::pair<QVariantMap, std::optional<QString>>> cases{
        {uris({"file:///home/ada/a.json", "file:///home/ada/b.json"}), "/home/ada/a.json"},
        {uris({"file://localhost/home/ada/a%23b.json"}), "/home/ada/a#b.json"},
        {uris({"file://fileserver/share/a.json"}), std::nullopt},
        {uris({"https://example.org/a.json"}), std::nullopt},
        {uris({"a.json"}), std::nullopt},
        {uris({"file:a.json"}), std::nullopt},
        {uris({}), std::nullopt},
        {{{QStringLiteral("uris"), QStringLiteral("file:///home/ada/a.json")}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [results, expected] : cases) {
        EXPECT_EQ(PortalFileChooser::chosenFile(results), expected);
    }
}

TEST(PortalFileChooser, ANameWithoutSuffixGetsJsonUnlessThatWouldReplaceAFile)
{
    QTemporaryDir folder;
    const QString taken = folder.filePath("taken");
    // Creates taken.json, so adding the suffix to "taken" would overwrite an existing file.
    QFile(taken + ".json").open(QIODevice::WriteOnly);
    const std::vector<std::pair<QString, QString>> cases{
        {folder.filePath("backup"), folder.filePath("backup.json")},
        {folder.filePath("backup.json"), folder.filePath("backup.json")},
        {folder.filePath("backup.txt"), folder.filePath("backup.txt")},
        // The chooser asked about "taken" only: "taken.json" is not replaced unasked.
        {taken, taken},
    };
    for (const auto& [chosen, saved] : cases) {
        // The suffix is added only when the chosen name has none and the resulting file does not
        // exist yet. For example, "backup" becomes "backup.json", but "taken" stays "taken".
        EXPECT_EQ(PortalFileChooser::withJsonSuffix(chosen), saved);
    }
}
