/*
 * Drives the about section's buttons on a window fixture and checks whom each click asks: the
 * navigator and the model for the what's-new pane, and the fake desktop for documents. A section
 * built with a null navigator is expected to leave the desktop's opened list empty. A document the
 * lookup can't find is expected to add nothing to that list.
 */
#include "ui/settings/AboutSection.h"

#include "../window/WindowFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace pendril;

TEST(AboutSection, WhatsNewAsksTheWindowsOwner)
{
    test::WindowFixture f;
    f.start();
    AboutSection section(&f.navigator, f.desktop.get(), {});
    section.show();
    QTest::mouseClick(section.whatsNewButton(), Qt::LeftButton);
    EXPECT_EQ(f.navigator.shown, QList<Pane>{Pane::whatsNew});
    EXPECT_EQ(f.model->windowPane(), Pane::whatsNew);

    // Outside a window's owner the button does nothing.
    AboutSection alone(nullptr, f.desktop.get(), {});
    alone.show();
    QTest::mouseClick(alone.whatsNewButton(), Qt::LeftButton);
    EXPECT_TRUE(f.desktop->opened.isEmpty());
}

TEST(AboutSection, DocumentsOpenOnlyWhenInstalled)
{
    test::WindowFixture f;
    const WindowEnvironment env = f.environment();
    QDir().mkpath(f.root.path() + QStringLiteral("/doc"));
    test::put(f.root.path() + QStringLiteral("/doc/License.txt"), "terms");
    // env.findDocument is expected to resolve the license to the file written under the fixture
    // root's doc folder; no acknowledgements file is put there.
    AboutSection section(nullptr, f.desktop.get(), env.findDocument);
    section.show();

    QTest::mouseClick(section.licenseButton(), Qt::LeftButton);
    EXPECT_EQ(f.desktop->opened, QStringList{f.root.path() + QStringLiteral("/doc/License.txt")});
    QTest::mouseClick(section.acknowledgementsButton(), Qt::LeftButton);
    EXPECT_EQ(f.desktop->opened.size(), 1) << "a missing document asks the desktop nothing";
}
