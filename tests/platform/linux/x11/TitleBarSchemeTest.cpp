// The scheme hints the window manager reads to draw the title bars, as the X server holds them
// for the application's own windows.

#include "platform/linux/x11/TitleBarScheme.h"

#include "platform/linux/DesktopSystemServices.h"
#include "support/FakeMotionPreference.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

using namespace pendril;
using Variant = TitleBarScheme::Variant;

namespace {

// Qt's own xcb connection, so the properties read are the ones on the windows Qt made; this needs
// the xcb platform, which the first test asserts.
xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A text property of the window as the server holds it now, with its type's name; none when the
// window has no such property.
struct Text {
    QByteArray value;
    QByteArray type;
    bool operator==(const Text&) const = default;
};

// Returns an empty name when the reply fails; xcb replies are freed with free.
QByteArray atomName(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), atom), nullptr);
    QByteArray name;
    if (reply != nullptr) {
        name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    }
    std::free(reply);
    return name;
}

// Interns the atom, creating it if needed, then reads up to 4096 four-byte units of the property's
// value; a reply with type NONE means the window has no such property, and gives none.
std::optional<Text> property(const QWindow& window, const char* name)
{
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t id = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, static_cast<xcb_window_t>(window.winId()), id,
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::optional<Text> text;
    if (reply != nullptr && reply->type != XCB_ATOM_NONE) {
        text = Text{QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply)),
                    atomName(reply->type)};
    }
    std::free(reply);
    return text;
}

std::optional<Text> gtkVariant(const QWindow& window)
{
    return property(window, "_GTK_THEME_VARIANT");
}

std::optional<Text> kdeScheme(const QWindow& window)
{
    return property(window, "_KDE_NET_WM_COLOR_SCHEME");
}

// The GTK variant is expected as UTF8_STRING and the KDE scheme as STRING, so the property type is
// checked along with the value.
Text utf8(const char* text)
{
    return {text, "UTF8_STRING"};
}

Text string(const char* text)
{
    return {text, "STRING"};
}

// The light scheme's path first, then the dark one's, as the one-scheme test shows; the light path
// holds a non-ASCII letter, so its bytes are checked too.
const TitleBarScheme::KdeSchemes kdeSchemes{"/usr/share/color-schemes/Light Äpfel.colors",
                                            "/usr/share/color-schemes/Dark.colors"};

} // namespace

TEST(TitleBarScheme, EveryFramedWindowCarriesTheVariantBeforeItShowsAndFollowsEachSwitch)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // Made and never shown before any TitleBarScheme exists, so the scheme has to reach windows
    // that already exist, not only new ones.
    QWindow before;
    before.create();
    QWindow hidden;
    hidden.create();
    QWindow menu;
    // A popup, which should never get either property.
    menu.setFlags(Qt::Popup);
    menu.create();
    TitleBarScheme titleBars(kdeSchemes);
    // Nothing is claimed before the application has a scheme.
    EXPECT_EQ(gtkVariant(before), std::nullopt);

    struct Case {
        Variant variant;
        const char* gtk;
        const char* kde;
    };
    // Dark, light, then dark again, so each switch is seen to overwrite the value that came before
    // it.
    for (const Case& c :
         {Case{Variant::dark, "dark", "/usr/share/color-schemes/Dark.colors"},
          Case{Variant::light, "light", "/usr/share/color-schemes/Light \xc3\x84pfel.colors"},
          Case{Variant::dark, "dark", "/usr/share/color-schemes/Dark.colors"}}) {
        SCOPED_TRACE(c.gtk);
        titleBars.setVariant(c.variant);
        // A window made now has it before it is first shown.
        QWindow later;
        later.create();
        for (const QWindow* window : {&before, &hidden, &later}) {
            EXPECT_EQ(gtkVariant(*window), utf8(c.gtk));
            EXPECT_EQ(kdeScheme(*window), string(c.kde));
        }
        // Menus and other popups have no title bar.
        EXPECT_EQ(gtkVariant(menu), std::nullopt);
        EXPECT_EQ(kdeScheme(menu), std::nullopt);
    }
}

TEST(TitleBarScheme, WithoutAKdeSchemeForTheVariantKWinIsToldNone)
{
    QWindow window;
    window.create();
    // No dark scheme is given, so for dark the KDE property is removed, while the GTK variant
    // still says dark.
    TitleBarScheme titleBars({QStringLiteral("/schemes/Light.colors"), QString()});
    titleBars.setVariant(Variant::light);
    EXPECT_EQ(kdeScheme(window), string("/schemes/Light.colors"));
    titleBars.setVariant(Variant::dark);
    EXPECT_EQ(gtkVariant(window), utf8("dark"));
    EXPECT_EQ(kdeScheme(window), std::nullopt);
}

TEST(TitleBarScheme, TheAppliedAppearanceReachesTheTitleBars)
{
    QWindow window;
    window.create();
    // A connection to a bus name that is never joined, so no portal answers and the scheme must
    // come from the services alone.
    DesktopSystemServices services(QDBusConnection(QStringLiteral("pendril-no-bus")), nullptr,
                                   std::make_unique<test::FakeMotionPreference>());
    for (const auto& [scheme, expected] : {std::pair{SystemServices::ColorScheme::dark, "dark"},
                                           std::pair{SystemServices::ColorScheme::light, "light"},
                                           std::pair{SystemServices::ColorScheme::dark, "dark"}}) {
        // Only the services are driven here, and the window's properties still follow, so the
        // services apply the scheme to the title bars themselves.
        services.setColorScheme(scheme);
        EXPECT_EQ(gtkVariant(window), utf8(expected));
    }
    // The system appearance without a portal: the desktop palette's lightness (Qt's default
    // palette here, a light one).
    services.setColorScheme(SystemServices::ColorScheme::system);
    EXPECT_EQ(gtkVariant(window), utf8("light"));
}
