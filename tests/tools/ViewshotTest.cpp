/*
 * Tests the view-snapshot code and its command-line tool. Each registered view and fixture is
 * rendered in the light and dark schemes, and each picture is checked for its size, for something
 * drawn and for a difference between the schemes. Unknown views or fixtures come back as error
 * text, and malformed size strings are refused. The built tool is run as a child process and must
 * either write a picture or exit nonzero with one error line.
 */
#include "Viewshot.h"

#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace pendril::viewshot {
namespace {

// Whether the picture holds more than one colour: something was drawn on the background.
bool drawsSomething(const QImage& image)
{
    // Only pixels at even x and y are compared with the top-left one, and the first that differs
    // ends the scan.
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

TEST(Viewshot, EveryViewAndFixtureRendersInBothSchemes)
{
    const ViewRegistry registry = allViews();
    ASSERT_FALSE(registry.entries().isEmpty());
    for (const ViewEntry& entry : registry.entries()) {
        for (const QString& fixture : entry.fixtures) {
            QImage light;
            // Light is rendered first, so the dark pass always has a light picture in `light` to
            // compare against.
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                SCOPED_TRACE((entry.name + " " + fixture).toStdString() + " " +
                             std::to_string(int(scheme)));
                // The result is a variant: a QImage on success, a QString message on refusal. An
                // empty size asks for the entry's own size, as the next checks expect.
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
    const auto unknownView = render(registry, {QStringLiteral("nope"), {}, {}, {}, false});
    ASSERT_TRUE(std::holds_alternative<QString>(unknownView));
    EXPECT_TRUE(std::get<QString>(unknownView).contains(QStringLiteral("nope")));
    const auto unknownFixture =
        render(registry, {QStringLiteral("monoswitch"), QStringLiteral("nope"), {}, {}, false});
    ASSERT_TRUE(std::holds_alternative<QString>(unknownFixture));

    // An explicit size overrides the view's own size.
    const auto sized = render(
        registry, {QStringLiteral("monoswitch"), QStringLiteral("on"), {}, {400, 80}, false});
    EXPECT_EQ(std::get<QImage>(sized).size(), QSize(400, 80));

    EXPECT_EQ(parseSize(QStringLiteral("348x200")), QSize(348, 200));
    // These cover a zero width, a missing height, a missing width, a negative width, three parts,
    // an overflowing width and a leading space.
    for (const char* bad : {"0x10", "10", "x10", "-3x4", "3x4x5", "99999999x1", " 3x4"}) {
        EXPECT_FALSE(parseSize(QString::fromLatin1(bad))) << bad;
    }
}

TEST(Viewshot, TheToolWritesAPictureOrFailsWithOneLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto run = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(PENDRIL_VIEWSHOT), arguments);
        // The wait allows up to two minutes.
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
    EXPECT_EQ(image.size(), QSize(600, 100));

    const auto [listed, listing, listError] = run({"--list"});
    EXPECT_EQ(listed, 0);
    // The listing gives each view as its name, a colon and its fixtures separated by spaces, one
    // view per line.
    EXPECT_TRUE(listing.contains("monoswitch: off on disabled-off disabled-on\n"));
    EXPECT_TRUE(listing.contains("symbols: "));

    // These cover an unknown view, an output folder that does not exist and an unknown scheme
    // name.
    const QStringList failing[] = {
        {"--view", "nope", "-o", picture},
        {"--view", "monoswitch", "-o", folder.filePath(QStringLiteral("missing/s.png"))},
        {"--view", "monoswitch", "--scheme", "sepia", "-o", picture},
    };
    for (const QStringList& arguments : failing) {
        const auto [code, out, error] = run(arguments);
        EXPECT_NE(code, 0) << arguments.join(' ').toStdString();
        // A single trailing newline means the message fits on one line.
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        EXPECT_TRUE(error.startsWith("pendril-viewshot: ")) << error.toStdString();
    }
}

} // namespace
} // namespace pendril::viewshot
