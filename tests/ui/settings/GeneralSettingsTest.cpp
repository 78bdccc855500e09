/*
 * Tests the General settings pane against a model started by the window fixture. A change made on
 * the model moves the menu-bar pop-up, the theme tabs and the two end-of-session switches without
 * any extra write to the defaults, while a user's click or choice writes at once. The
 * launch-at-login switch drives a real autostart item in a temporary folder, and the tests check
 * the desktop file it writes and removes. They also check the error shown when the folder is a
 * regular file, and that the error clears on a pane change or a success. A third test shows the
 * switch reads the login item once per pane and is disabled without a desktop file id.
 */
#include "ui/settings/GeneralSettings.h"

#include "../window/WindowFixture.h"
#include "platform/linux/session/AutostartLoginItem.h"
#include "support/TestFiles.h"
#include "ui/settings/FormCaption.h"
#include "ui/window/PendrilWindowView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace pendril;

namespace {

// Presses the left button at the centre of the track rectangle the switch reports, as a user's
// click on the switch would.
void flip(MonoSwitch* control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->trackRect().center());
}

// Finds a switch by its accessible name, since the pane holds several switches of the same type;
// returns null when none matches, which each caller checks with an ASSERT before use.
MonoSwitch* switchTitled(QWidget& pane, const QString& label)
{
    for (MonoSwitch* control : pane.findChildren<MonoSwitch*>()) {
        if (control->accessibleName() == label) {
            return control;
        }
    }
    return nullptr;
}

} // namespace

TEST(GeneralSettings, ModelChangesMoveTheControlsAndWriteNothingBack)
{
    test::WindowFixture f;
    // The settings come from the started model, so the pane built next shows the same values the
    // test then changes.
    AppSettings& settings = f.start().settings();
    GeneralSettings pane(f.environment());
    pane.show();
    // The pane is taken to hold a single combo box and a single tab bar, so findChild picks them
    // without a name.
    auto* popup = pane.findChild<QComboBox*>();
    auto* theme = pane.findChild<PillTabs*>();
    MonoSwitch* sound = switchTitled(pane, QStringLiteral("Play a sound when a session ends"));
    MonoSwitch* notify =
        switchTitled(pane, QStringLiteral("Show a notification when a session ends"));
    ASSERT_TRUE(popup && theme && sound && notify);
    // Out of the box the pop-up shows "Dial and time" and the theme tabs select their first
    // segment.
    EXPECT_EQ(popup->currentText(), QStringLiteral("Dial and time"));
    EXPECT_EQ(theme->selection().value<qsizetype>(), 0);

    // Each of the four setters below writes once, so any write the pane made while following them
    // would push the count past before + 4.
    const int before = f.defaults->writes;
    settings.setMenuBarDisplay(MenuBarDisplay::timeOnly);
    settings.setAppearance(AppearanceMode::dark);
    settings.setPlayEndSound(false);
    settings.setNotificationsEnabled(false);
    EXPECT_EQ(f.defaults->writes, before + 4) << "only the model's own four writes";
    EXPECT_EQ(popup->currentText(), QStringLiteral("Time only"));
    // Dark shows as the third segment, index 2; the click on index 1 further down gives light.
    EXPECT_EQ(theme->selectedIndex(), 2);
    EXPECT_FALSE(sound->isChecked());
    EXPECT_FALSE(notify->isChecked());

    // The user's changes are written at once.
    flip(sound);
    EXPECT_TRUE(settings.playEndSound());
    // Emitting activated, as a user's choice does, is what makes the pane write; index 1 maps to
    // iconOnly.
    emit popup->activated(1);
    EXPECT_EQ(settings.menuBarDisplay(), MenuBarDisplay::iconOnly);
    QTest::mouseClick(theme->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(settings.appearance(), AppearanceMode::light);
}

TEST(GeneralSettings, LaunchAtLoginWritesTheAutostartEntryAndShowsARefusal)
{
    test::WindowFixture f;
    // The config folder is made here but its autostart folder is not, so the first flip has to
    // create it.
    const QString config = f.root.path() + QStringLiteral("/config");
    const QString folder = config + QStringLiteral("/autostart");
    QDir().mkpath(config);
    // The model opens on the General pane before the window is built, so window.detail() below is
    // that pane.
    f.start().setWindowPane(Pane::general);
    // The real login item on a temporary XDG config folder; the program path is fixed.
    auto env = f.environment();
    env.makeLoginItem = [folder] {
        return std::make_unique<AutostartLoginItem>(folder, QStringLiteral("/usr/bin/pendril"));
    };
    PendrilWindowView window(env);
    window.show();
    auto* pane = qobject_cast<GeneralSettings*>(window.detail());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->loginSwitch()->isEnabled());
    EXPECT_FALSE(pane->loginSwitch()->isChecked());

    // Turning the switch on writes pendril.desktop with the program path quoted in its Exec line;
    // turning it off removes the file.
    flip(pane->loginSwitch());
    EXPECT_TRUE(pane->loginSwitch()->isChecked());
    EXPECT_TRUE(test::contents(folder + QStringLiteral("/pendril.desktop"))
                    .contains("Exec=\"/usr/bin/pendril\""));
    flip(pane->loginSwitch());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pendril.desktop")));

    // A regular file where the folder belongs: the switch goes back, the error shows under it.
    QDir(folder).removeRecursively();
    // A regular file now sits at the autostart path, so adding the login item fails.
    test::put(folder, "not a folder");
    flip(pane->loginSwitch());
    EXPECT_FALSE(pane->loginSwitch()->isChecked());
    EXPECT_FALSE(pane->loginError()->isHidden());
    EXPECT_TRUE(pane->loginError()->text().startsWith(
        QStringLiteral("Couldn't add Pendril to the login items: ")));
    // Its text can be selected and copied; empty, it is no nameless stop for a screen reader.
    EXPECT_EQ(pane->loginError()->focusPolicy(), Qt::ClickFocus);

    // Leaving the pane clears it; so does a success.
    f.model->setWindowPane(Pane::timer);
    f.model->setWindowPane(Pane::general);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pane = qobject_cast<GeneralSettings*>(window.detail());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->loginError()->isHidden());
    // Hidden, the error label takes no focus at all; shown, it took click focus.
    EXPECT_EQ(pane->loginError()->focusPolicy(), Qt::NoFocus);
    // The file is still in place, so this flip fails again; once it is removed the next flip
    // succeeds and hides the error.
    flip(pane->loginSwitch());
    EXPECT_FALSE(pane->loginError()->isHidden());
    QFile::remove(folder);
    flip(pane->loginSwitch());
    EXPECT_TRUE(pane->loginSwitch()->isChecked());
    EXPECT_TRUE(pane->loginError()->isHidden());
}

TEST(GeneralSettings, TheLoginSwitchReadsTheItemOnceAndNeedsADesktopFileId)
{
    test::WindowFixture f;
    // The fake item reports the app as registered, so a pane built now starts with the switch on.
    f.loginItem->registered = true;
    {
        GeneralSettings pane(f.environment());
        EXPECT_TRUE(pane.loginSwitch()->isChecked());
        // Read once per pane: a change behind its back shows only in the next pane.
        f.loginItem->registered = false;
        pane.show();
        EXPECT_TRUE(pane.loginSwitch()->isChecked());
    }
    {
        GeneralSettings pane(f.environment());
        EXPECT_FALSE(pane.loginSwitch()->isChecked());
    }

    auto env = f.environment();
    // Without a desktop file id the switch is disabled, and a click on it makes no call on the
    // login item.
    env.desktopFileId.reset();
    GeneralSettings pane(env);
    pane.show();
    EXPECT_FALSE(pane.loginSwitch()->isEnabled());
    flip(pane.loginSwitch());
    EXPECT_TRUE(f.loginItem->calls.isEmpty());
}
