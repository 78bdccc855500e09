#include "shell/tray/DialIconFolder.h"

#include "SlowDisk.h"
#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;

TEST(DialIconFolder, WithoutARuntimeFolderNothingIsMadeOrRemovedAnywhere)
{
    for (const QString& runtime : {QString(), QStringLiteral("relative/runtime")}) {
        SCOPED_TRACE(runtime.toStdString());
        EXPECT_EQ(DialIconFolder::rootIn(runtime), QString());
        Log::Capture log;
        {
            DialIconFolder icons(DialIconFolder::rootIn(runtime));
            EXPECT_EQ(icons.iconFor(DialGlyph::State{}), std::nullopt);
            EXPECT_EQ(icons.blankIcon(), std::nullopt);
        }
        EXPECT_EQ(log.lines().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/pendril-tray-icons")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pendril-tray-icons")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("relative")));

    // In a runtime folder it is made there, and goes with the object.
    const QTemporaryDir runtime;
    const QString root = DialIconFolder::rootIn(runtime.path());
    EXPECT_EQ(root, runtime.path() + QStringLiteral("/pendril-tray-icons"));
    {
        DialIconFolder icons(root);
        EXPECT_TRUE(icons.iconFor(DialGlyph::State{}).has_value());
    }
    EXPECT_FALSE(QFile::exists(root));
}

// For hosts that list the folder once: every icon is there after writeAll, and asking for one
// writes nothing new.
TEST(DialIconFolder, WriteAllWritesEveryDrawing)
{
    const QTemporaryDir runtime;
    DialIconFolder icons(DialIconFolder::rootIn(runtime.path()));
    const QDir apps(icons.root() + u'/' + DialIconFolder::appsFolder);
    EXPECT_TRUE(apps.entryList(QDir::Files).isEmpty());
    icons.writeAll();
    bool written = false;
    icons.whenWritten([&] { written = true; });
    ASSERT_TRUE(waitUntil([&] { return written; }, 60000));
    const QStringList made = apps.entryList(QDir::Files);
    EXPECT_EQ(made.size(), (DialGlyph::steps + 1) * 4 * 2 + 1);
    const DialGlyph::State drifting{0.5, DialGlyph::State::Style::onBreak, true};
    const std::optional<QString> name = icons.iconFor(drifting);
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(made.contains(*name + QStringLiteral(".svg")));
    EXPECT_EQ(apps.entryList(QDir::Files), made);
}

// Hundreds of files on a slow disk: the main thread goes on meanwhile, the names it asks for are
// given without a write of its own, and it hears when every file is there.
TEST(DialIconFolder, EveryDrawingIsWrittenOffTheMainThread)
{
    const QTemporaryDir runtime;
    SlowDisk disk;
    DialIconFolder icons(DialIconFolder::rootIn(runtime.path()), disk.writer());
    const QDir apps(icons.root() + u'/' + DialIconFolder::appsFolder);
    icons.writeAll();
    int told = 0;
    icons.whenWritten([&] { ++told; });
    const DialGlyph::State running{0.5, DialGlyph::State::Style::running, false};
    const std::optional<QString> name = icons.iconFor(running);
    runEventLoop(50);
    EXPECT_EQ(told, 0) << "the disk holds every write";
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(icons.blankIcon(), QStringLiteral("pendril-blank-symbolic"));

    disk.open();
    ASSERT_TRUE(waitUntil([&] { return told == 1; }, 60000));
    EXPECT_EQ(disk.mainThreadWrites, 0);
    const QStringList made = apps.entryList(QDir::Files);
    EXPECT_EQ(made.size(), (DialGlyph::steps + 1) * 4 * 2 + 1);
    EXPECT_TRUE(made.contains(*name + QStringLiteral(".svg")));
    // Once over, a wait asked for is over at once.
    icons.whenWritten([&] { ++told; });
    EXPECT_EQ(told, 2);
}
