/*
 * Drives a SoundDeviceWatch over a temporary device folder and runtime folder, and makes or
 * removes files there to see which changes it reports. Each test builds a Machine, hands its
 * places to the watch with a short settle time, connects a Reports counter to the changed signal,
 * and then calls start. Reports arrive only while the event loop runs. A burst of changes should
 * give one report, files outside the sound paths should give none, and nothing should be reported
 * after stop.
 */
#include "platform/linux/sound/SoundDeviceWatch.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace pendril;

namespace {

// Settle time handed to the watch; the tests then run the event loop for 3 or 10 times this long,
// so a late second report would have time to show.
constexpr int settle = 20;

// A machine's device and runtime folders in a temporary folder.
struct Machine {
    QTemporaryDir root;
    // Only named here, never made: the constructor makes just its parent dev, so a case can create
    // snd after start and check that the folder's arrival is seen.
    QString devices = root.filePath(QStringLiteral("dev/snd"));
    QString runtime = root.filePath(QStringLiteral("run"));

    Machine()
    {
        QDir().mkpath(root.filePath(QStringLiteral("dev")));
        QDir().mkpath(runtime);
    }

    SoundDeviceWatch::Places places() const { return {devices, runtime}; }

    // Makes any missing parent folders, then an empty file; a failed open stops only this helper,
    // and the test goes on with the failure recorded.
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
};

// Counts the watch's reports for as long as it lives.
struct Reports {
    int count = 0;
    explicit Reports(SoundDeviceWatch& watch)
    {
        // The watch is the connection's context, so the lambda is dropped with the watch; Reports
        // is always declared after the watch, so it dies first.
        QObject::connect(&watch, &SoundDeviceWatch::changed, &watch, [this] { ++count; });
    }
};

} // namespace

TEST(SoundDeviceWatch, ReportsADeviceOrASoundServerThatComesOrGoes)
{
    struct Case {
        const char* name;
        std::function<void(Machine&)> before;
        std::function<void(Machine&)> change;
    };
    // Each case's before runs ahead of start and its change runs after it, so only the change can
    // be reported; cases with an empty before start without snd or pulse, so the folder comes with
    // the file.
    const Case cases[] = {
        {"a device node", [](Machine& m) { QDir().mkpath(m.devices); },
         [](Machine& m) { Machine::touch(m.devices + QStringLiteral("/pcmC0D0p")); }},
        {"the device folder itself, with its nodes", [](Machine&) {},
         [](Machine& m) { Machine::touch(m.devices + QStringLiteral("/controlC0")); }},
        {"a node that goes",
         [](Machine& m) { Machine::touch(m.devices + QStringLiteral("/pcmC1D0p")); },
         [](Machine& m) { QFile::remove(m.devices + QStringLiteral("/pcmC1D0p")); }},
        {"a sound server's socket", [](Machine&) {},
         [](Machine& m) { Machine::touch(m.runtime + QStringLiteral("/pipewire-0")); }},
        {"the other server's folder and socket", [](Machine&) {},
         [](Machine& m) { Machine::touch(m.runtime + QStringLiteral("/pulse/native")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        c.before(machine);
        SoundDeviceWatch watch(machine.places(), settle);
        Reports reports(watch);
        watch.start();
        c.change(machine);
        EXPECT_TRUE(test::waitUntil([&] { return reports.count == 1; }));
        // After the first report, the loop runs three more settle times, and the count must still
        // be 1.
        test::runEventLoop(3 * settle);
        EXPECT_EQ(reports.count, 1) << "one report for one burst";
    }
}

TEST(SoundDeviceWatch, OtherChangesAndChangesAfterStopAreNotReported)
{
    Machine machine;
    SoundDeviceWatch watch(machine.places(), settle);
    Reports reports(watch);
    EXPECT_FALSE(watch.isWatching());
    watch.start();
    EXPECT_TRUE(watch.isWatching());

    // Other programs' files in the runtime folder, and other devices.
    Machine::touch(machine.runtime + QStringLiteral("/dconf/user"));
    // Lies in dev but not in dev/snd, so a watch on the whole of dev would report it.
    Machine::touch(machine.root.filePath(QStringLiteral("dev/video0")));
    test::runEventLoop(10 * settle);
    EXPECT_EQ(reports.count, 0);

    watch.stop();
    EXPECT_FALSE(watch.isWatching());
    // The same kind of node that gives a report in the first test, now made after stop.
    Machine::touch(machine.devices + QStringLiteral("/pcmC0D0p"));
    test::runEventLoop(10 * settle);
    EXPECT_EQ(reports.count, 0);
}
