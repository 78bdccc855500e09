/*
 * Tests the folder watch against real folders in a temporary directory. Only existing folders can
 * be added, and writing a file into a watched folder reports that folder through the change
 * handler. After remove and clear, writes into either folder produce no reports.
 */
#include "platform/linux/InotifyFolderWatch.h"

#include "support/EventLoop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using pendril::InotifyFolderWatch;
namespace test = pendril::test;

TEST(InotifyFolderWatch, ReportsChangesOfWatchedFoldersOnlyUntilCleared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    InotifyFolderWatch watch;
    QStringList changed;
    watch.setChangeHandler([&](const QString& folder) { changed << folder; });

    EXPECT_FALSE(watch.add(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(watch.add(a));
    EXPECT_TRUE(watch.add(b));
    EXPECT_EQ(watch.folders().size(), 2);
    test::put(a + QStringLiteral("/1.ics"), "x");
    // The report comes through the event loop, so the test waits for up to a minute.
    ASSERT_TRUE(test::waitUntil([&] { return !changed.isEmpty(); }, 60000));
    EXPECT_EQ(changed.first(), a);

    watch.remove(a);
    EXPECT_EQ(watch.folders(), QStringList{b});
    watch.clear();
    EXPECT_TRUE(watch.folders().isEmpty());
    changed.clear();
    test::put(a + QStringLiteral("/2.ics"), "x");
    test::put(b + QStringLiteral("/2.ics"), "x");
    // A 300 ms run of the event loop gives any late report time to arrive before the check.
    test::runEventLoop(300);
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u' ').toStdString();
}
