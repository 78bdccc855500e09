// Runs under a virtual X server and a private session bus (xvfb-run, dbus-run-session): the test
// plays the XEmbed tray manager (the owner of the tray selection, with its colours on its
// window) and the settings portal.

#include "shell/tray/XEmbedTrayButton.h"

#include "FakeTrayManager.h"
#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/x11/X11DockWindows.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"
#include "support/FakeSettingsPortal.h"
#include "support/PanelOnLightDesktop.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPixmap>

using namespace pendril;
using namespace pendril::test;

namespace {

// The dial's colour at the tray's icon size: the commonest colour of its solid pixels (a thin
// edge in another colour may surround it).
QColor dialColor(const XEmbedTrayButton& button)
{
    const QImage image =
        button.icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> solid;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++solid[image.pixel(x, y)];
            }
        }
    }
    EXPECT_FALSE(solid.isEmpty()) << "the dial has solid parts";
    QRgb commonest = 0;
    for (auto it = solid.cbegin(); it != solid.cend(); ++it) {
        if (it.value() > solid.value(commonest)) {
            commonest = it.key();
        }
    }
    return QColor(commonest);
}

} // namespace

TEST(XEmbedTrayButton, TheTrayManagersColoursElseTheDesktopSchemeTintTheDial)
{
    ASSERT_TRUE(XcbConnection::open()) << "run under an X server";
    FakeSettingsPortal portal(QStringLiteral("settings-portal"));
    const std::pair key{DesktopSystemServices::appearanceNamespace,
                        DesktopSystemServices::colorSchemeKey};
    portal.values[key] = QVariant::fromValue(1u);
    ASSERT_TRUE(portal.publish()) << "run under dbus-run-session";

    const std::unique_ptr<Scheduler> scheduler = makeSystemScheduler();
    XEmbedTrayButton button(
        std::make_unique<X11TrayColors>(std::make_shared<X11TrayManager>(XcbConnection::open())),
        QDBusConnection::sessionBus(), *scheduler);
    ButtonLook look;
    look.dial = {0.5, DialGlyph::State::Style::running, false};
    button.setLook(look);
    // No tray manager says a colour: a dark desktop gets a light dial.
    ASSERT_TRUE(waitUntil([&] { return button.tint() == DialInk::onDark; }));
    EXPECT_EQ(dialColor(button), DialInk::onDark);

    // A tray manager arrives with its colours, then changes them: they win over the scheme.
    FakeTrayManager tray;
    tray.setForeground(0xffff, 0, 0);
    tray.take();
    ASSERT_TRUE(waitUntil([&] { return button.tint() == QColor(Qt::red); }));
    EXPECT_EQ(dialColor(button), QColor(Qt::red));
    tray.setForeground(0, 0, 0xffff);
    ASSERT_TRUE(waitUntil([&] { return button.tint() == QColor(Qt::blue); }));
    EXPECT_EQ(dialColor(button), QColor(Qt::blue));

    // The tray goes away: the scheme decides again, and follows the desktop's switch to light.
    tray.release();
    ASSERT_TRUE(waitUntil([&] { return button.tint() == DialInk::onDark; }));
    portal.announce(key.first, key.second, QVariant::fromValue(2u));
    ASSERT_TRUE(waitUntil([&] { return button.tint() == DialInk::onLight; }));
    EXPECT_EQ(dialColor(button), DialInk::onLight);
}

TEST(XEmbedTrayButton, TheDialTakesTheColourThatReadsOnThePanelBehindIt)
{
    // A light desktop, whose panel is dark all the same.
    PanelOnLightDesktop desktop(0x202020);
    ASSERT_TRUE(desktop.x) << "run under an X server";
    ASSERT_TRUE(desktop.portalPublished) << "run under dbus-run-session";

    const std::unique_ptr<Scheduler> scheduler = makeSystemScheduler();
    XEmbedTrayButton button(nullptr, QDBusConnection::sessionBus(), *scheduler,
                            std::make_unique<X11PanelColor>(XcbConnection::open()));
    ButtonLook look;
    look.dial = {0.5, DialGlyph::State::Style::running, false};
    button.setLook(look);
    // Light on the dark panel, with no backing: the panel is known.
    ASSERT_TRUE(waitUntil([&] { return button.tint() == DialInk::onDark; }));
    EXPECT_EQ(dialColor(button), DialInk::onDark);
    EXPECT_EQ(button.ink().backing, std::nullopt);

    // The panel turns light as the desktop switches its scheme: the dial follows the panel.
    desktop.paint(0xf0f0f0);
    desktop.announceScheme(PanelOnLightDesktop::dark);
    ASSERT_TRUE(waitUntil([&] { return button.tint() == DialInk::onLight; }));
    EXPECT_EQ(dialColor(button), DialInk::onLight);
}

TEST(XEmbedTrayButton, APanelThatComesAfterTheIconIsReadWhenItsWindowMaps)
{
    // A slow login: the tray has the icon before the panel's window is up.
    PanelOnLightDesktop desktop(0x202020, PanelOnLightDesktop::Panel::later);
    ASSERT_TRUE(desktop.x) << "run under an X server";
    ASSERT_TRUE(desktop.portalPublished) << "run under dbus-run-session";

    FakeScheduler scheduler;
    XEmbedTrayButton button(nullptr, QDBusConnection::sessionBus(), scheduler,
                            std::make_unique<X11PanelColor>(XcbConnection::open()),
                            std::make_shared<X11DockWindows>(XcbConnection::open()));
    ButtonLook look;
    look.dial = {0.5, DialGlyph::State::Style::running, false};
    button.setLook(look);
    // No panel to read, now or in the reads that follow: the dial stands on its backing.
    ASSERT_TRUE(waitUntil([&] { return button.ink().backing.has_value(); }));
    scheduler.advance(60);
    ASSERT_TRUE(button.ink().backing.has_value());

    // The dark panel maps long after: read at once, light on it with no backing.
    desktop.show();
    ASSERT_TRUE(waitUntil([&] { return !button.ink().backing.has_value(); }));
    EXPECT_EQ(button.tint(), DialInk::onDark);
    EXPECT_EQ(dialColor(button), DialInk::onDark);

    // A panel paints its theme a moment after it maps: the usual later reads follow this one.
    desktop.paint(0xf0f0f0);
    scheduler.advance(2);
    EXPECT_EQ(button.tint(), DialInk::onLight);
}

TEST(XEmbedTrayButton, RedrawsTheIconOnlyForANewDialAndTheTooltipOnlyForNewText)
{
    FakeScheduler scheduler;
    XEmbedTrayButton button(nullptr, QDBusConnection::sessionBus(), scheduler);
    ButtonLook look;
    look.dial = {0.5, DialGlyph::State::Style::running, false};
    button.setLook(look);
    const qint64 first = button.icon().cacheKey();
    // The clock is not drawn into the icon: a new title alone leaves the icon as it is.
    look.title = QStringLiteral("12:30");
    look.text = QStringLiteral(" 12:30");
    look.position = ImagePosition::imageLeading;
    button.setLook(look);
    EXPECT_EQ(button.icon().cacheKey(), first);
    look.dial.remaining = 0.49;
    button.setLook(look);
    EXPECT_NE(button.icon().cacheKey(), first);

    button.setAccessibleText(QStringLiteral("Pendril, Focus, 12:30 remaining"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Pendril, Focus, 12:30 remaining"));
}
