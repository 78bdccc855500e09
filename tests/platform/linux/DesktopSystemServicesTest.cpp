// The desktop's services on a GUI application without a session bus: the end sounds behind a
// fake sound server, the palette for each appearance, and the portal's colour-scheme values.

#include "platform/linux/DesktopSystemServices.h"

#include "core/base/Log.h"
#include "support/FakeMotionPreference.h"

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QGuiApplication>

using namespace pendril;
using Scheme = SystemServices::ColorScheme;

namespace {

// A sound server that fails while told to, recording what it was asked to play.
class FakeEventSounds : public EventSounds {
public:
    QStringList played;
    std::optional<QString> failure;
    std::optional<QString> play(const QString& eventID) override
    {
        played << eventID;
        return failure;
    }
};

// No session bus: the portal is never asked.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("pendril-no-bus"));
}

struct Services {
    FakeEventSounds* sounds = nullptr;
    test::FakeMotionPreference* motion = nullptr;
    std::unique_ptr<DesktopSystemServices> services;

    explicit Services(DesktopSystemServices::PaletteMaker makePalette = {})
    {
        auto fakeSounds = std::make_unique<FakeEventSounds>();
        auto fakeMotion = std::make_unique<test::FakeMotionPreference>();
        sounds = fakeSounds.get();
        motion = fakeMotion.get();
        services = std::make_unique<DesktopSystemServices>(
            noBus(), std::move(fakeSounds), std::move(fakeMotion), std::move(makePalette));
    }
};

QColor windowColor()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace

TEST(DesktopSystemServices, PlaysTheThemeEventsAndLogsAMissingSoundServerOnce)
{
    Services s;
    Log::Capture log;
    s.services->play(SystemServices::Sound::focusEnded);
    s.services->play(SystemServices::Sound::breakEnded);
    EXPECT_EQ(s.sounds->played, QStringList({"complete", "alarm-clock-elapsed"}));
    EXPECT_TRUE(log.lines().isEmpty());

    s.sounds->failure = QStringLiteral("Not available");
    s.services->play(SystemServices::Sound::focusEnded);
    s.services->play(SystemServices::Sound::breakEnded);
    EXPECT_EQ(s.sounds->played.size(), 4);
    EXPECT_EQ(log.lines(), QStringList({"Pendril: could not play the event sound complete: Not "
                                        "available"}));
}

TEST(DesktopSystemServices, ReduceMotionComesFromTheDesktopPreference)
{
    Services s;
    EXPECT_FALSE(s.services->reduceMotion());
    s.motion->reduce = true;
    EXPECT_TRUE(s.services->reduceMotion());
}

TEST(DesktopSystemServices, EachSchemeSetsItsOwnPaletteOncePerSwitch)
{
    const QPalette desktop = QGuiApplication::palette();
    const QColor dark(1, 2, 3);
    const QColor light(250, 251, 252);
    QList<Scheme> made;
    Services s([&](Scheme scheme) {
        made << scheme;
        QPalette palette;
        palette.setColor(QPalette::Window, scheme == Scheme::dark ? dark : light);
        return palette;
    });

    s.services->setColorScheme(Scheme::dark);
    EXPECT_EQ(windowColor(), dark);
    s.services->setColorScheme(Scheme::dark);
    s.services->setColorScheme(Scheme::light);
    EXPECT_EQ(windowColor(), light);
    // Without a portal the desktop's own palette tells its scheme (a light one here); that is the
    // scheme in force, so nothing is set again.
    s.services->setColorScheme(Scheme::system);
    EXPECT_EQ(windowColor(), light);
    EXPECT_EQ(made, QList<Scheme>({Scheme::dark, Scheme::light}));
    QGuiApplication::setPalette(desktop);
}

TEST(DesktopSystemServices, SystemWithoutAPortalTakesTheDesktopPalettesLightness)
{
    const QPalette desktop = QGuiApplication::palette();
    const struct {
        QPalette desktop;
        Scheme expected;
    } cases[] = {
        {DesktopSystemServices::basicPalette(Scheme::dark), Scheme::dark},
        {DesktopSystemServices::basicPalette(Scheme::light), Scheme::light},
    };
    for (const auto& c : cases) {
        QGuiApplication::setPalette(c.desktop);
        std::optional<Scheme> made;
        Services s([&](Scheme scheme) {
            made = scheme;
            return QPalette(Qt::red);
        });
        s.services->setColorScheme(Scheme::system);
        // Never the desktop's palette itself: the look's own palette for its scheme.
        EXPECT_EQ(made, c.expected);
        EXPECT_EQ(windowColor(), QPalette(Qt::red).color(QPalette::Window));
    }
    QGuiApplication::setPalette(desktop);
}

TEST(DesktopSystemServices, SystemFollowsThePortalsSchemeAsItChanges)
{
    const QPalette desktop = QGuiApplication::palette();
    QList<Scheme> made;
    Services s([&](Scheme scheme) {
        made << scheme;
        return DesktopSystemServices::basicPalette(scheme);
    });
    s.services->takeDesktopScheme(QVariant(1u));
    // Nothing is applied before the application chooses its appearance.
    EXPECT_TRUE(made.isEmpty());
    s.services->setColorScheme(Scheme::system);
    s.services->takeDesktopScheme(QVariant(2u));
    s.services->takeDesktopScheme(QVariant(2u));
    // A forced scheme ignores the desktop's changes.
    s.services->setColorScheme(Scheme::dark);
    s.services->takeDesktopScheme(QVariant(1u));
    s.services->takeDesktopScheme(QVariant(2u));
    EXPECT_EQ(made, QList<Scheme>({Scheme::dark, Scheme::light, Scheme::dark}));
    QGuiApplication::setPalette(desktop);
}

TEST(DesktopSystemServices, TheBasicPalettesReadAsTheirScheme)
{
    for (const Scheme scheme : {Scheme::light, Scheme::dark}) {
        EXPECT_EQ(DesktopSystemServices::schemeOf(DesktopSystemServices::basicPalette(scheme)),
                  scheme);
    }
    // A palette that reads neither way counts as light.
    EXPECT_EQ(DesktopSystemServices::schemeOf(QPalette(Qt::gray, Qt::gray)), Scheme::light);
}

TEST(DesktopSystemServices, ReadsThePortalsColourSchemeValue)
{
    struct Case {
        QVariant value;
        std::optional<Scheme> expected;
    };
    const Case cases[] = {
        {QVariant(1u), Scheme::dark},
        {QVariant(2u), Scheme::light},
        {QVariant(0u), std::nullopt},
        {QVariant(7u), std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant(1u))), Scheme::dark},
        {QVariant(QStringLiteral("1")), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.typeName() ? c.value.typeName() : "invalid");
        EXPECT_EQ(DesktopSystemServices::fromPortal(c.value), c.expected);
    }
}
