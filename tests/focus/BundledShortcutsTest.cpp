// The program's two shortcut scripts, run on a private session bus (dbus-run-session) where a
// fake notification server names itself, with stand-ins for the desktops' switching tools that
// log how they were called.

#include "support/EventLoop.h"
#include "support/FakeExecutable.h"
#include "support/FakeNotificationServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

// Paths of the two scripts under the folder given by PENDRIL_BUNDLED_SHORTCUTS.
const QString onScript = QStringLiteral(PENDRIL_BUNDLED_SHORTCUTS "/Pendril Focus On");
const QString offScript = QStringLiteral(PENDRIL_BUNDLED_SHORTCUTS "/Pendril Focus Off");

// Keeps the signals it is sent.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    QList<QDBusMessage> messages;

public slots:
    void count(const QDBusMessage& message) { messages.append(message); }
};

// Status is -1 when the script did not exit normally.
struct ScriptRun {
    int status = -1;
    QString error;
};

class BundledShortcutsTest : public testing::Test {
protected:
    BundledShortcutsTest()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        QDir().mkpath(path("bin"));
        for (const char* tool :
             {"kwriteconfig5", "gsettings", "xfconf-query", "dunstctl", "makoctl"}) {
            writeScript(path("bin/") + tool,
                        QStringLiteral("printf '%s %s\\n' \"${0##*/}\" \"$*\" >> '%1'\n"
                                       "exit \"$(cat '%2' 2>/dev/null || echo 0)\"\n")
                            .arg(path("log"), path("status"))
                            .toUtf8());
        }
    }
    ~BundledShortcutsTest() override { m_server.withdraw(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The name is published on m_connection, a bus connection of its own, so the scripts find a
    // notification server by that name. The fatal assertion returns only from serve(), not from
    // the calling test.
    void serve(const QString& name)
    {
        m_server.serverName = name;
        ASSERT_TRUE(m_server.publish()) << "the name is taken: run under dbus-run-session";
    }

    // Runs the script with the stand-ins first on the path, serving the bus meanwhile.
    ScriptRun run(const QString& script)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           path("bin") + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(script, {});
        EXPECT_TRUE(
            waitUntil([&process] { return process.state() == QProcess::NotRunning; }, patience));
        // A crash or kill is reported as -1 instead of an exit code.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    QStringList log() const
    {
        QStringList lines = QString::fromUtf8(contents(path("log"))).split(u'\n');
        // The log's trailing newline leaves an empty last piece after split, which is dropped
        // here.
        lines.removeAll(QString());
        lines.removeAll(QStringLiteral("<missing>"));
        return lines;
    }

    QTemporaryDir m_dir;
    // A second named connection, so the fake server's name is owned apart from the test's own
    // sessionBus.
    QDBusConnection m_connection = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("fake-notification-server"));
    FakeNotificationServer m_server{m_connection};
};

TEST_F(BundledShortcutsTest, SwitchesTheServerThatRunsAndOnlyThatOne)
{
    struct Case {
        const char* server;
        QString on;
        QString off;
    };
    const Case cases[] = {
        {"gnome-shell", "gsettings set org.gnome.desktop.notifications show-banners false",
         "gsettings set org.gnome.desktop.notifications show-banners true"},
        {"Xfce Notify Daemon",
         "xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s true",
         "xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s false"},
        {"dunst", "dunstctl set-paused true", "dunstctl set-paused false"},
        {"mako", "makoctl mode -a do-not-disturb", "makoctl mode -r do-not-disturb"},
        {"Plasma", "kwriteconfig5 --file plasmanotifyrc --group DoNotDisturb --key Until 2",
         "kwriteconfig5 --file plasmanotifyrc --group DoNotDisturb --key Until --delete"},
    };
    // A mako config with the do-not-disturb section, so the mako case can switch.
    QDir().mkpath(path("config/mako"));
    put(path("config/mako/config"), "[mode=do-not-disturb]\ninvisible=1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        serve(QString::fromUtf8(c.server));
        QFile::remove(path("log"));
        const ScriptRun on = run(onScript);
        EXPECT_EQ(on.status, 0) << on.error.toStdString();
        const ScriptRun off = run(offScript);
        EXPECT_EQ(off.status, 0) << off.error.toStdString();
        const QStringList calls = log();
        // Exactly one call per script: only the running server's tool is called.
        ASSERT_EQ(calls.size(), 2) << calls.join(u'|').toStdString();
        // Only a prefix is checked for the on call, because Plasma's on line goes on to a date.
        EXPECT_TRUE(calls[0].startsWith(c.on)) << calls[0].toStdString();
        EXPECT_EQ(calls[1], c.off);
        // Withdrawn so the next case's name is the only server on the bus.
        m_server.withdraw();
    }
}

TEST_F(BundledShortcutsTest, PlasmasDoNotDisturbRunsAYearAheadAndPlasmaIsTold)
{
    serve(QStringLiteral("Plasma"));
    // Plasma's settings watch hears of a change by this signal, naming the group and keys.
    SignalCounter told;
    // Listens for ConfigChanged on /plasmanotifyrc from any sender.
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(
        QString(), QStringLiteral("/plasmanotifyrc"), QStringLiteral("org.kde.kconfig.notify"),
        QStringLiteral("ConfigChanged"), &told, SLOT(count(QDBusMessage))));
    const QDate today = QDate::currentDate();
    ASSERT_EQ(run(onScript).status, 0);
    ASSERT_TRUE(waitUntil([&told] { return told.messages.size() == 1; }));
    // The first argument decodes into a map from group name to changed keys.
    const QDBusArgument changes = told.messages[0].arguments().value(0).value<QDBusArgument>();
    QHash<QString, QByteArrayList> groups;
    changes >> groups;
    EXPECT_EQ(groups,
              (QHash<QString, QByteArrayList>{{QStringLiteral("DoNotDisturb"), {"Until"}}}));

    ASSERT_EQ(log().size(), 1);
    // The date as Plasma's settings store it: year, month, day, hour, minute, second.
    const QRegularExpressionMatch until =
        QRegularExpression(QStringLiteral(" Until (\\d{4}),(\\d\\d),(\\d\\d),\\d\\d,\\d\\d,0$"))
            .match(log()[0]);
    ASSERT_TRUE(until.hasMatch()) << log()[0].toStdString();
    const QDate date(until.captured(1).toInt(), until.captured(2).toInt(),
                     until.captured(3).toInt());
    EXPECT_TRUE(date.isValid());
    // Between 360 and 366 days from today: a year ahead, with slack for leap years and a run that
    // crosses midnight.
    EXPECT_GE(today.daysTo(date), 360);
    EXPECT_LE(today.daysTo(date), 366);
}

TEST_F(BundledShortcutsTest, FailsWithTheReasonWhereNothingCanBeSwitched)
{
    struct Case {
        const char* what;
        std::optional<QString> server;
        QString reason;
    };
    const Case cases[] = {
        {"no server", std::nullopt,
         "no notification server is running, so there is nothing to switch."},
        {"an unknown server", QStringLiteral("Notification Daemon"),
         "the notification server \"Notification Daemon\" isn't one Pendril can switch "
         "(Plasma, GNOME, Xfce, dunst or mako)."},
        // The name is only ever shown: nothing in it runs.
        {"a name that reads as commands", QStringLiteral("$(touch ran); `touch ran`"),
         "the notification server \"$(touch ran); `touch ran`\" isn't one Pendril can switch "
         "(Plasma, GNOME, Xfce, dunst or mako)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the first case no name is published at all.
        if (c.server) {
            serve(*c.server);
        }
        for (const auto& [script, name] :
             {std::pair{onScript, "Pendril Focus On"}, std::pair{offScript, "Pendril Focus Off"}}) {
            const ScriptRun result = run(script);
            EXPECT_EQ(result.status, 1);
            // Both scripts exit with 1 and one stderr line: the script's name, ": ", then the
            // reason.
            EXPECT_EQ(result.error, QString::fromUtf8(name) + QStringLiteral(": ") + c.reason);
        }
        EXPECT_EQ(log(), QStringList());
        EXPECT_FALSE(QFile::exists(path("ran")));
        m_server.withdraw();
    }
}

// mako's do-not-disturb mode hides banners only where the config says so; off always clears it.
TEST_F(BundledShortcutsTest, MakoWithoutADoNotDisturbSectionIsAFailure)
{
    serve(QStringLiteral("mako"));
    QDir().mkpath(path("config/mako"));
    const QString reason =
        QStringLiteral(
            "Pendril Focus On: mako's config (%1) has no [mode=do-not-disturb] section with "
            "invisible=1, so its do-not-disturb mode would hide nothing.")
            .arg(path("config/mako/config"));
    for (const char* config :
         {"", "font=monospace 10\n", "# [mode=do-not-disturb]\n[mode=do-not-disturb-later]\n"}) {
        SCOPED_TRACE(config);
        // The empty config writes no file at all. The later configs overwrite the same file, so
        // each case sees only its own text.
        if (*config) {
            put(path("config/mako/config"), config);
        }
        QFile::remove(path("log"));
        const ScriptRun on = run(onScript);
        EXPECT_EQ(on.status, 1);
        EXPECT_EQ(on.error, reason);
        EXPECT_EQ(log(), QStringList());
        // Off still removes the mode and succeeds even though on was refused.
        EXPECT_EQ(run(offScript).status, 0);
        EXPECT_EQ(log(), QStringList{QStringLiteral("makoctl mode -r do-not-disturb")});
    }
}

TEST_F(BundledShortcutsTest, ASwitchThatFailsIsAFailure)
{
    serve(QStringLiteral("dunst"));
    put(path("status"), "1");
    const ScriptRun result = run(onScript);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, QStringLiteral("Pendril Focus On: dunstctl couldn't pause dunst."));
}

} // namespace

#include "BundledShortcutsTest.moc"
