/*
 * Tests the viewshot renderer in-process and as a command-line tool. The in-process tests take the
 * registry from allViews() and call render() with a Request naming a view or pane, a fixture, a
 * scheme, a size and a flag. They then check which alternative of the returned std::variant came
 * back: a QImage of the expected size on success, or a QString message when a name, fixture, size
 * or setting is refused. Light and dark renders of the same thing must differ, and each must show
 * more than one colour. The process tests start the tool at PENDRIL_VIEWSHOT and check its exit
 * code, the picture it writes and its one-line errors.
 */
#include "Viewshot.h"

#include "ui/look/MonoSwitch.h"
#include "ui/look/Theme.h"
#include "ui/settings/CalendarSection.h"
#include "ui/settings/FocusModeSection.h"
#include "ui/settings/FormDisclosure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace pendril::viewshot {
namespace {

// Whether the picture holds more than one colour: something was drawn on the background.
bool drawsSomething(const QImage& image)
{
    // Every pixel is compared with the top-left one, but only on even rows and columns: a 10x10
    // image checks 5x5 = 25 pixels. So a drawing whose only differing pixels lie on odd rows or
    // columns still counts as blank.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// Covers every fixture of every registered view, so a fixture added to the registry is tested here
// without any change to this test.
TEST(Viewshot, EveryViewAndFixtureRendersInBothSchemes)
{
    const ViewRegistry registry = allViews();
    ASSERT_FALSE(registry.entries().isEmpty());
    for (const ViewEntry& entry : registry.entries()) {
        for (const QString& fixture : entry.fixtures) {
            QImage light;
            // Light must come first in this list: the dark render is compared with the image kept
            // from the light pass. If the order were swapped, `light` would still be a null image
            // and the inequality below would pass without testing anything.
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                SCOPED_TRACE((entry.name + " " + fixture).toStdString() + " " +
                             std::to_string(int(scheme)));
                // The empty size asks for the view's own size, which is why entry.size is the
                // expected size below.
                const auto result = render(registry, {entry.name, fixture, scheme, {}, false});
                ASSERT_TRUE(std::holds_alternative<QImage>(result));
                const QImage& image = std::get<QImage>(result);
                EXPECT_EQ(image.size(), entry.size);
                EXPECT_TRUE(drawsSomething(image));
                if (scheme == ColorScheme::light) {
                    light = image;
                } else {
                    EXPECT_NE(image, light);
                }
            }
        }
    }
    // Rendering restores the application's palette.
    EXPECT_EQ(Theme::scheme(), ColorScheme::light);
}

TEST(Viewshot, UnknownNamesAndSizesAreRefused)
{
    const ViewRegistry registry = allViews();
    // An unknown view name comes back as a QString that names the bad value.
    const auto unknownView = render(registry, {QStringLiteral("nope"), {}, {}, {}, false});
    ASSERT_TRUE(std::holds_alternative<QString>(unknownView));
    EXPECT_TRUE(std::get<QString>(unknownView).contains(QStringLiteral("nope")));
    const auto unknownFixture =
        render(registry, {QStringLiteral("monoswitch"), QStringLiteral("nope"), {}, {}, false});
    ASSERT_TRUE(std::holds_alternative<QString>(unknownFixture));

    // An explicit size overrides the view's own size.
    const auto sized = render(
        registry, {QStringLiteral("monoswitch"), QStringLiteral("on"), {}, {400, 80}, false});
    // std::get throws if the result is the error string, which fails the test rather than
    // comparing sizes.
    EXPECT_EQ(std::get<QImage>(sized).size(), QSize(400, 80));

    EXPECT_EQ(parseSize(QStringLiteral("348x200")), QSize(348, 200));
    // Each is refused: zero width, no height, no width, a negative number, three parts, a width
    // too large, and leading space.
    for (const char* bad : {"0x10", "10", "x10", "-3x4", "3x4x5", "99999999x1", " 3x4"}) {
        EXPECT_FALSE(parseSize(QString::fromLatin1(bad))) << bad;
    }
}

// Each pane fixture is checked for two panes, rendered once in each scheme.
TEST(Viewshot, PanesRenderTheWholeWindowFromEachFixture)
{
    const ViewRegistry registry = allViews();
    ASSERT_FALSE(registry.paneFixtures().isEmpty());
    for (const PaneFixture& fixture : registry.paneFixtures()) {
        for (const Pane pane : {Pane::general, Pane::whatsNew}) {
            SCOPED_TRACE((fixture.name + " " + paneName(pane)).toStdString());
            Request request;
            request.pane = paneName(pane);
            request.fixture = fixture.name;
            const auto light = render(registry, request);
            // Only the scheme changes between the two renders, so any difference between the
            // images comes from it.
            request.scheme = ColorScheme::dark;
            const auto dark = render(registry, request);
            ASSERT_TRUE(std::holds_alternative<QImage>(light));
            ASSERT_TRUE(std::holds_alternative<QImage>(dark));
            // Panes draw the whole window at a fixed 900x660, whatever the fixture.
            EXPECT_EQ(std::get<QImage>(light).size(), QSize(900, 660));
            EXPECT_TRUE(drawsSomething(std::get<QImage>(light)));
            EXPECT_NE(std::get<QImage>(light), std::get<QImage>(dark));
        }
    }
    // paneName and paneNamed must round-trip for every pane in allPanes.
    for (const Pane pane : allPanes) {
        EXPECT_EQ(paneNamed(paneName(pane)), pane);
    }

    // A setting stored first shows; a key outside the settings and an unknown pane are refused.
    Request request;
    request.pane = QStringLiteral("general");
    const QImage plain = std::get<QImage>(render(registry, request));
    // Settings are given as key=value strings.
    request.settings = QStringList{QStringLiteral("menuBarDisplay=timeOnly")};
    EXPECT_NE(std::get<QImage>(render(registry, request)), plain);
    // The three refusals are an unknown key, a missing '=', and an empty key.
    for (const char* bad : {"bogus=1", "menuBarDisplay", "=1"}) {
        request.settings = QStringList{QString::fromLatin1(bad)};
        EXPECT_TRUE(std::holds_alternative<QString>(render(registry, request))) << bad;
    }
    // The settings are cleared so that the refusal below comes from the pane name alone.
    request.settings.clear();
    request.pane = QStringLiteral("nope");
    EXPECT_TRUE(std::holds_alternative<QString>(render(registry, request)));
}

// Whether some pixel is near the colour.
bool holds(const QImage& image, const QColor& color)
{
    // Unlike drawsSomething, this scans every pixel, so a small mark is not missed. The distance
    // is the sum of the red, green and blue differences, and alpha is ignored. For example, the
    // pixel (0xff,0x90,0x05) against orange (0xff,0x95,0x00) gives 0+5+5 = 10, which is under 24,
    // so it matches.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                24) {
                return true;
            }
        }
    }
    return false;
}

TEST(Viewshot, FocusPaneFixturesShowWhatTheyAreFor)
{
    const ViewRegistry registry = allViews();
    const QColor orange(0xff, 0x95, 0x00);
    const QColor green(0x34, 0xc7, 0x59);
    // Whether the orange and the green status colours must each appear in the light render.
    struct Case {
        const char* fixture;
        bool problem;
        bool ready;
    };
    const Case cases[] = {
        {"fresh", false, false},
        {"focus-lists", false, true},
        {"dnd-problem", true, false},
        {"calendars", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Request request;
        request.pane = QStringLiteral("focus");
        request.fixture = QString::fromLatin1(c.fixture);
        const auto light = render(registry, request);
        request.scheme = ColorScheme::dark;
        const auto dark = render(registry, request);
        ASSERT_TRUE(std::holds_alternative<QImage>(light));
        ASSERT_TRUE(std::holds_alternative<QImage>(dark));
        const QImage& image = std::get<QImage>(light);
        EXPECT_EQ(image.size(), QSize(900, 660));
        EXPECT_NE(image, std::get<QImage>(dark));
        // The status symbol: orange for a problem, green when ready.
        EXPECT_EQ(holds(image, orange), c.problem);
        EXPECT_EQ(holds(image, green), c.ready);
    }

    // What the drawing shows in the window: the section of interest scrolled into view.
    const auto shown = [&registry](const QString& name) {
        PaneSetup setup;
        registry.findPaneFixture(name)->prepare(setup);
        const ViewContext context{ColorScheme::light, [] { return fixedNow(); }, nullptr};
        auto* window = std::get<QWidget*>(makePaneWindow(context, Pane::focus, setup));
        window->resize(900, 660);
        window->show();
        QApplication::processEvents();
        return std::unique_ptr<QWidget>(window);
    };
    const std::unique_ptr<QWidget> problem = shown(QStringLiteral("dnd-problem"));
    const auto* focusMode = problem->findChild<FocusModeSection*>();
    ASSERT_NE(focusMode, nullptr);
    EXPECT_EQ(focusMode->statusLabel()->text(),
              QStringLiteral("Choose the shortcuts that turn Do Not Disturb on and off."));
    // A non-empty visible region means the button row lies inside the scrolled view, not just in
    // the widget tree.
    EXPECT_FALSE(focusMode->buttonRow()->visibleRegion().isEmpty());

    const std::unique_ptr<QWidget> calendars = shown(QStringLiteral("calendars"));
    const auto* calendar = calendars->findChild<CalendarSection*>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(calendar->calendars(), nullptr);
    EXPECT_TRUE(calendar->calendars()->isExpanded());
    QStringList counted;
    // Every calendar switch must be on screen, and the accessible names of the checked ones are
    // collected.
    for (const MonoSwitch* toggle : calendar->calendarSwitches()) {
        EXPECT_FALSE(toggle->visibleRegion().isEmpty()) << toggle->accessibleName().toStdString();
        if (toggle->isChecked()) {
            counted << toggle->accessibleName();
        }
    }
    // Five calendars in total, of which four are checked; the unchecked one is Holidays.
    EXPECT_EQ(calendar->calendarSwitches().size(), 5);
    EXPECT_EQ(counted.size(), 4);
    EXPECT_FALSE(counted.contains(QStringLiteral("Holidays")));
}

TEST(Viewshot, TheToolWritesAPictureOrFailsWithOneLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Starts the built tool and waits up to 120000 ms, two minutes, for it to finish. It returns
    // the exit code, standard output and standard error as a tuple for structured binding.
    const auto run = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(PENDRIL_VIEWSHOT), arguments);
        EXPECT_TRUE(tool.waitForFinished(120000));
        return std::tuple(tool.exitCode(), tool.readAllStandardOutput(),
                          tool.readAllStandardError());
    };

    const QString picture = folder.filePath(QStringLiteral("s.png"));
    const auto [written, writtenOut, writtenError] =
        run({"--view", "monoswitch", "--fixture", "on", "--scheme", "dark", "--scale", "2", "-o",
             picture});
    EXPECT_EQ(written, 0) << writtenError.toStdString();
    const QImage image(picture);
    // The picture's size, 600x100, is what the tool writes with --scale 2.
    EXPECT_EQ(image.size(), QSize(600, 100));

    const auto [listed, listing, listError] = run({"--list"});
    EXPECT_EQ(listed, 0);
    // --list prints each view with its fixtures on one line, followed by a line for pane fixtures.
    EXPECT_TRUE(listing.contains("monoswitch: off on disabled-off disabled-on\n"));
    EXPECT_TRUE(listing.contains("symbols: "));
    EXPECT_TRUE(listing.contains("--pane NAME: fresh no-changelog"));

    const auto [paneCode, paneOut, paneError] =
        run({"--pane", "whatsNew", "--fixture", "no-changelog", "--set", "appearance=dark", "-o",
             picture});
    EXPECT_EQ(paneCode, 0) << paneError.toStdString();
    EXPECT_EQ(QImage(picture).size(), QSize(900, 660));

    // The four failures are an unknown view, an output folder that doesn't exist, an unknown
    // scheme, and a setting key outside the settings.
    const QStringList failing[] = {
        {"--view", "nope", "-o", picture},
        {"--view", "monoswitch", "-o", folder.filePath(QStringLiteral("missing/s.png"))},
        {"--view", "monoswitch", "--scheme", "sepia", "-o", picture},
        {"--pane", "general", "--set", "nope=1", "-o", picture},
    };
    for (const QStringList& arguments : failing) {
        const auto [code, out, error] = run(arguments);
        EXPECT_NE(code, 0) << arguments.join(' ').toStdString();
        // Each failure is exactly one line on standard error, starting with the tool's name.
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        EXPECT_TRUE(error.startsWith("pendril-viewshot: ")) << error.toStdString();
    }
}

// A mistyped option or a picture named without -o is refused with the usage, and nothing is
// drawn or written.
TEST(Viewshot, UnknownOptionsAndStrayArgumentsAreRefusedWithTheUsage)
{
    // --out is not an option (the usage names --output), a bare file name is a stray argument, and
    // --bogus is unknown.
    const QStringList refused[] = {
        {"--view", "monoswitch", "--fixture", "on", "--out", "s.png"},
        {"--view", "monoswitch", "--fixture", "on", "s.png"},
        {"--list", "--bogus"},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // Each run gets a fresh empty working folder, so the emptiness check at the end proves
        // that not even a relative s.png was written.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess tool;
        tool.setWorkingDirectory(folder.path());
        tool.start(QStringLiteral(PENDRIL_VIEWSHOT), arguments);
        ASSERT_TRUE(tool.waitForFinished(120000));
        // Exit code 2 marks a usage error, with nothing printed on standard output.
        EXPECT_EQ(tool.exitCode(), 2);
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        const QByteArray error = tool.readAllStandardError();
        EXPECT_TRUE(error.startsWith("pendril-viewshot: ")) << error.toStdString();
        EXPECT_TRUE(error.contains("Usage: ")) << error.toStdString();
        EXPECT_TRUE(error.contains("--output <FILE>")) << error.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
    }
}

} // namespace
} // namespace pendril::viewshot
