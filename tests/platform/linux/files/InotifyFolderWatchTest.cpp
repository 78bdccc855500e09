#include "platform/linux/files/InotifyFolderWatch.h"

#include "support/EventLoop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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
    ASSERT_TRUE(test::waitUntil([&] { return !changed.isEmpty(); }, 60000));
    EXPECT_EQ(changed.first(), a);

    watch.remove(a);
    EXPECT_EQ(watch.folders(), QStringList{b});
    watch.clear();
    EXPECT_TRUE(watch.folders().isEmpty());
    changed.clear();
    test::put(a + QStringLiteral("/2.ics"), "x");
    test::put(b + QStringLiteral("/2.ics"), "x");
    test::runEventLoop(300);
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u' ').toStdString();
}

// Without an inotify instance to be had, a folder is refused a watch and told why; nothing
// watches it in another way (Qt's watcher would poll it every second). Once by the seam, once
// for real: a process that may open no more descriptors cannot open an instance either.
TEST(InotifyFolderWatch, WithoutAnInstanceToBeHadAFolderIsRefusedAndNeverPolled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("calendar"));
    ASSERT_TRUE(QDir().mkpath(folder));

    int opened = 0;
    InotifyFolderWatch refused([&opened] {
        ++opened;
        errno = EMFILE;
        return -1;
    });
    InotifyFolderWatch system;
    QStringList changed;
    for (InotifyFolderWatch* watch : {&refused, &system}) {
        watch->setChangeHandler([&](const QString& path) { changed << path; });
    }

    EXPECT_FALSE(refused.add(folder));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refused.lastError(),
              QStringLiteral("no inotify instance left: Too many open files (EMFILE, errno 24)"));
    {
        // Every descriptor number the process may use is taken.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit none = old;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
        const bool added = system.add(folder);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
        EXPECT_FALSE(added);
        EXPECT_TRUE(system.lastError().startsWith(QStringLiteral("no inotify instance left")))
            << system.lastError().toStdString();
    }
    for (const InotifyFolderWatch* watch : {&refused, &system}) {
        EXPECT_TRUE(watch->folders().isEmpty());
    }
    test::put(folder + QStringLiteral("/1.ics"), "x");
    test::runEventLoop(1500);
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u' ').toStdString();

    // With an instance to be had again, the folder is watched.
    EXPECT_TRUE(system.add(folder));
    test::put(folder + QStringLiteral("/2.ics"), "x");
    ASSERT_TRUE(test::waitUntil([&] { return !changed.isEmpty(); }, 60000));
    EXPECT_EQ(changed.first(), folder);
}
