#include "shell/tray/DialIconFolder.h"

#include "SlowDisk.h"
#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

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

    // In a runtime folder it is made there, and stays for the next start.
    const QTemporaryDir runtime;
    const QString root = DialIconFolder::rootIn(runtime.path());
    EXPECT_EQ(root, runtime.path() + QStringLiteral("/pendril-tray-icons"));
    {
        DialIconFolder icons(root);
        EXPECT_TRUE(icons.iconFor(DialGlyph::State{}).has_value());
    }
    EXPECT_TRUE(QFile::exists(root));
}

namespace {

// Writes plainly and counts the files written.
struct CountingDisk {
    std::shared_ptr<std::atomic<int>> writes = std::make_shared<std::atomic<int>>(0);
    DialIconFolder::WriteFile writer() const
    {
        return [writes = writes](const QString& path, const QByteArray& bytes) {
            ++*writes;
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
    }
};

void writeEverything(DialIconFolder& icons, const std::optional<DialInk>& ink = std::nullopt)
{
    bool written = false;
    if (ink) {
        icons.writeAllIn(*ink);
    } else {
        icons.writeAll();
    }
    icons.whenWritten([&] { written = true; });
    ASSERT_TRUE(waitUntil([&] { return written; }, 60000));
}

} // namespace

// Every icon file was written again at every start. A folder left whole by the same build is
// kept, in one colour too, and nothing is written; one left by another build, or not whole, is
// emptied and written anew.
TEST(DialIconFolder, AWholeFolderOfTheSameBuildIsKeptAndAnyOtherIsWrittenAnew)
{
    const QTemporaryDir runtime;
    const QString root = DialIconFolder::rootIn(runtime.path());
    const QDir apps(root + u'/' + DialIconFolder::appsFolder);
    const int all = (DialGlyph::steps + 1) * 4 * 2 + 1;
    const DialInk light{DialInk::onDark, std::nullopt, 0.6};
    const DialGlyph::State running{0.5, DialGlyph::State::Style::running, false};
    {
        CountingDisk disk;
        DialIconFolder icons(root, disk.writer(), "build 1");
        writeEverything(icons);
        writeEverything(icons, light);
        EXPECT_EQ(*disk.writes, all + all - 1);
    }
    const struct {
        const char* what;
        QByteArray key;
        std::function<void()> before;
        bool kept;
    } starts[] = {
        {"the same build", "build 1", [] {}, true},
        {"a file taken away", "build 1",
         [&] { QFile::remove(apps.filePath(apps.entryList(QDir::Files).first())); }, false},
        {"another build", "build 2", [] {}, false},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        start.before();
        CountingDisk disk;
        DialIconFolder icons(root, disk.writer(), start.key);
        EXPECT_EQ(apps.entryList(QDir::Files).size(), start.kept ? all : 0);
        EXPECT_EQ(icons.inkedIconFor(running, light).has_value(), start.kept);
        // Names are given at once, with nothing to wait for where the folder is kept.
        icons.writeAll();
        EXPECT_EQ(icons.writingAll(), !start.kept);
        const std::optional<QString> name = icons.iconFor(running);
        ASSERT_TRUE(name.has_value());
        writeEverything(icons);
        EXPECT_EQ(*disk.writes, start.kept ? 0 : all);
        EXPECT_EQ(apps.entryList(QDir::Files).size(), all);
        EXPECT_TRUE(apps.exists(*name + QStringLiteral(".svg")));
    }
}

// On a dark panel under a light theme the Ayatana panels get the dial in one colour: every
// drawing in a theme folder of its own, named when the whole set is there.
TEST(DialIconFolder, EveryDrawingInOneColourHasAFolderOfItsOwn)
{
    const QTemporaryDir runtime;
    DialIconFolder icons(DialIconFolder::rootIn(runtime.path()));
    const DialInk light{DialInk::onDark, std::nullopt, 0.75};
    const DialGlyph::State onBreak{0.25, DialGlyph::State::Style::onBreak, false};
    EXPECT_EQ(icons.themePath(), icons.root());
    EXPECT_NE(icons.themePath(light), icons.root());
    EXPECT_EQ(icons.inkedIconFor(onBreak, light), std::nullopt);
    EXPECT_TRUE(icons.writeAllIn(light));
    EXPECT_FALSE(icons.writeAllIn(light)) << "under way already";
    EXPECT_EQ(icons.inkedIconFor(onBreak, light), std::nullopt) << "named before it is whole";
    bool written = false;
    icons.whenWritten([&] { written = true; });
    ASSERT_TRUE(waitUntil([&] { return written; }, 60000));
    const std::optional<QString> name = icons.inkedIconFor(onBreak, light);
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->endsWith("symbolic"));
    const QDir apps(icons.themePath(light) + u'/' + DialIconFolder::appsFolder);
    EXPECT_EQ(apps.entryList(QDir::Files).size(), (DialGlyph::steps + 1) * 4 * 2);
    QFile file(apps.filePath(*name + ".svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("fill=\"#f5f5f5\""));
    EXPECT_TRUE(svg.contains("<g opacity=\"0.75\">")) << "the break dimmed as the ink says";
    EXPECT_TRUE(QFile::exists(icons.themePath(light) + "/hicolor/index.theme"));
    EXPECT_FALSE(icons.writeAllIn(light)) << "there already";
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
