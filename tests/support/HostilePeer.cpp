// Test helper: a broken or hostile desktop peer on the session bus, for probing the real program.
//
//   pendril_hostile_peer chooser-silent [--die-after-ms MS]
//       The portal's file chooser: takes every OpenFile and SaveFile and never sends a Response
//       (each call and each Close it gets is printed); with --die-after-ms it leaves the bus (as
//       a crash does) that long after the first call.
//   pendril_hostile_peer settings-flood --wait-ms MS --for-ms MS
//       The settings portal (colour scheme dark): after the wait, SettingChanged for the colour
//       scheme, dark and light in turn, as fast as the bus takes them, for the given time; then
//       dark, and it stays.
//   pendril_hostile_peer notifications-flood --wait-ms MS --for-ms MS
//       A notification server that shows what it is sent: after the wait, ActionInvoked and
//       NotificationClosed about notifications it never showed, as fast as the bus takes them.
//
// A flood comes once, or again and again with --again-after-ms MS between two; --rate N holds it
// to about N signals a second (without it, as fast as the bus takes them). Each prints a line
// when it is on the bus, and one when a flood starts and ends (with the signals sent).
#include "support/FakeFileChooserPortal.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeSettingsPortal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

using namespace pendril::test;

namespace {

int option(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sends `one(i)` for `forMs`, starting after `waitMs`, as fast as the bus takes it or at about
// `rate` a second; the event loop runs between batches so the connection's queue drains.
void flood(int waitMs, int forMs, int againMs, int rate, std::function<void(quint64)> one,
           std::function<void()> after)
{
    QTimer::singleShot(waitMs, [forMs, againMs, rate, one, after] {
        say("flood starts");
        QElapsedTimer clock;
        clock.start();
        quint64 sent = 0;
        while (clock.elapsed() < forMs) {
            if (rate > 0 && sent * 1000 > quint64(rate) * quint64(clock.elapsed())) {
                QCoreApplication::processEvents();
                QThread::usleep(500);
                continue;
            }
            for (int i = 0; i < 500; ++i) {
                one(sent++);
            }
            QCoreApplication::processEvents();
        }
        after();
        say("flood ends: " + QByteArray::number(sent) + " signals in " +
            QByteArray::number(clock.elapsed()) + " ms");
        if (againMs >= 0) {
            flood(againMs, forMs, againMs, rate, one, after);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    const int waitMs = option(arguments, QStringLiteral("--wait-ms"), 5000);
    const int forMs = option(arguments, QStringLiteral("--for-ms"), 30'000);
    const int againMs = option(arguments, QStringLiteral("--again-after-ms"), -1);
    const int rate = option(arguments, QStringLiteral("--rate"), 0);

    std::unique_ptr<QObject> peer;
    if (mode == QStringLiteral("chooser-silent")) {
        auto portal = std::make_unique<FakeFileChooserPortal>(QStringLiteral("hostile-chooser"));
        if (!portal->publish()) {
            say("couldn't take the portal's name");
            return 1;
        }
        const int dieAfterMs = option(arguments, QStringLiteral("--die-after-ms"), -1);
        FakeFileChooserPortal* chooser = portal.get();
        auto* watch = new QTimer(&application);
        auto told = std::make_shared<std::pair<qsizetype, qsizetype>>(0, 0);
        QObject::connect(watch, &QTimer::timeout, [chooser, told, dieAfterMs] {
            for (; told->second < chooser->closed.size(); ++told->second) {
                say("closed: " + chooser->closed.at(told->second).toUtf8());
            }
            if (told->first == chooser->calls.size()) {
                return;
            }
            const bool first = told->first == 0;
            for (; told->first < chooser->calls.size(); ++told->first) {
                say("asked: " + chooser->calls.at(told->first).method.toUtf8());
            }
            if (first && dieAfterMs >= 0) {
                QTimer::singleShot(dieAfterMs, [] {
                    say("leaving the bus without a word");
                    ::_exit(3);
                });
            }
        });
        watch->start(20);
        peer = std::move(portal);
    } else if (mode == QStringLiteral("settings-flood")) {
        auto portal = std::make_unique<FakeSettingsPortal>(QStringLiteral("hostile-settings"));
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        const QString scheme = QStringLiteral("color-scheme");
        portal->values[{appearance, scheme}] = 1u;
        if (!portal->publish()) {
            say("couldn't take the portal's name");
            return 1;
        }
        FakeSettingsPortal* settings = portal.get();
        flood(
            waitMs, forMs, againMs, rate,
            [settings, appearance, scheme](quint64 i) {
                settings->announce(appearance, scheme, i % 2 == 0 ? 2u : 1u);
            },
            [settings, appearance, scheme] { settings->announce(appearance, scheme, 1u); });
        peer = std::move(portal);
    } else if (mode == QStringLiteral("notifications-flood")) {
        const QDBusConnection connection = QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("hostile-notifications"));
        auto server = std::make_unique<FakeNotificationServer>(connection);
        if (!server->publish()) {
            say("couldn't take the notification server's name");
            return 1;
        }
        flood(
            waitMs, forMs, againMs, rate,
            [connection](quint64 i) {
                const QString path = FakeNotificationServer::path;
                const QString interface = FakeNotificationServer::service;
                // Ids far above what the server gives out: nobody's notifications.
                const uint id = 1'000'000 + uint(i / 2);
                QDBusMessage signal =
                    i % 2 == 0 ? QDBusMessage::createSignal(path, interface,
                                                            QStringLiteral("ActionInvoked"))
                               : QDBusMessage::createSignal(path, interface,
                                                            QStringLiteral("NotificationClosed"));
                if (i % 2 == 0) {
                    signal << id << QStringLiteral("default");
                } else {
                    signal << id << 2u;
                }
                connection.send(signal);
            },
            [] {});
        peer = std::move(server);
    } else {
        std::fputs("usage: pendril_hostile_peer chooser-silent [--die-after-ms MS] | "
                   "settings-flood|notifications-flood [--wait-ms MS] [--for-ms MS] "
                   "[--again-after-ms MS] [--rate N]\n",
                   stderr);
        return 2;
    }
    say("on the bus");
    return QCoreApplication::exec();
}
