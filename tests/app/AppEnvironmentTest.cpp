/*
 * Checks that AppEnvironment's static set-ups point at this desktop's pieces. The browser set-up
 * must have a query and must map "firefox-esr" to the gecko engine and "chromium" to the chromium
 * engine. The shortcuts set-up must run pendril-shortcuts from the executable's own folder and
 * read the user's shortcuts from ShortcutsFolder::path().
 */
#include "app/AppEnvironment.h"

#include "platform/linux/files/ShortcutsFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace pendril;

// The focus aids' desktop set-ups are chosen here, beside the other pieces of this desktop.
TEST(AppEnvironment, ChoosesTheFocusAidsSetUpsOfThisDesktop)
{
    const BrowserWatcher::Setup browsers = AppEnvironment::systemBrowsers();
    EXPECT_TRUE(browsers.query);
    EXPECT_EQ(browsers.supported.value(QStringLiteral("firefox-esr")),
              BrowserQuery::Engine::gecko);
    EXPECT_EQ(browsers.supported.value(QStringLiteral("chromium")),
              BrowserQuery::Engine::chromium);

    const FocusModeController::Setup shortcuts = AppEnvironment::systemShortcuts();
    EXPECT_EQ(shortcuts.tool, QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("pendril-shortcuts")));
    EXPECT_EQ(shortcuts.userShortcuts, ShortcutsFolder::path());
}
