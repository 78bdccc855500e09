/*
 * Checks the colour theme, the labels that follow it, the section-label font and the PlainText
 * helpers. Most tests walk a table of rows and trace each row, so a failure names its case. Colour
 * tests look up Theme::color by role and scheme. The contrast tests first composite translucent
 * colours over the opaque ground they stand on, then apply the accessibility contrast formula.
 * Scheme tests construct an ApplicationScheme to apply a scheme to the application. The text tests
 * pin how PlainText treats mnemonics, line breaks, markup and long runs.
 */
#include "ui/look/Theme.h"

#include "ApplicationScheme.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace pendril {
namespace {

using Theme::Role;

using test::ApplicationScheme;

// Pins every role's colour in both schemes as packed QRgb, so a change in alpha fails just as a
// change in hue does.
TEST(Theme, EveryRoleHasItsValueInEachScheme)
{
    // One role with its expected light and dark colours; for example card is black at alpha 11 in
    // light and white at alpha 20 in dark.
    struct Row {
        Role role;
        QRgb light;
        QRgb dark;
    };
    // Components are rounded to 8 bits the way QColor does.
    const Row rows[] = {
        {Role::solidPrimary, qRgba(28, 28, 31, 255), qRgba(255, 255, 255, 255)},
        {Role::onSolidPrimary, qRgba(255, 255, 255, 255), qRgba(15, 15, 18, 255)},
        {Role::surface, qRgba(251, 251, 251, 255), qRgba(13, 13, 14, 255)},
        {Role::card, qRgba(0, 0, 0, 11), qRgba(255, 255, 255, 20)},
        {Role::hairline, qRgba(0, 0, 0, 18), qRgba(255, 255, 255, 18)},
        {Role::selectedSegment, qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 41)},
        {Role::inverse, qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 255)},
        {Role::primary, qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255)},
        {Role::secondary, qRgba(0, 0, 0, 148), qRgba(255, 255, 255, 140)},
        {Role::tertiary, qRgba(0, 0, 0, 66), qRgba(255, 255, 255, 64)},
        {Role::destructive, qRgba(191, 28, 41, 255), qRgba(255, 122, 99, 255)},
    };
    for (const Row& row : rows) {
        // Role has no printer, so the trace carries its numeric value to say which row failed.
        SCOPED_TRACE(int(row.role));
        // rgba() packs alpha with the components, so a translucent role such as hairline must
        // match its alpha of 18 as well.
        EXPECT_EQ(Theme::color(row.role, ColorScheme::light).rgba(), row.light);
        EXPECT_EQ(Theme::color(row.role, ColorScheme::dark).rgba(), row.dark);
    }
}

// The contrast ratio of two opaque colours, as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each sRGB channel is made linear, then the channels are weighted by how
    // bright the eye finds them.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            // Below 0.04045 the curve is a straight line; above it a mid channel of 0.5 gives
            // ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The weights sum to 1, so white has luminance 1 and black 0. Alpha is never read, which
        // is why callers composite translucent colours first.
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double light = std::max(luminance(a), luminance(b));
    const double dark = std::min(luminance(a), luminance(b));
    // The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (light + 0.05) / (dark + 0.05);
}

// 4.5:1 is the guidelines' minimum contrast for normal-size text.
TEST(Theme, SecondaryTextAndPlaceholdersReadOnEverySurface)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(int(scheme));
        // The card colour is translucent, so it is drawn over the surface to get the ground that
        // text actually stands on.
        const QColor surface = Theme::color(Role::surface, scheme);
        // Text stands on the surface, on cards and on the capsules of fields and rows.
        const QColor grounds[] = {surface, Theme::over(Theme::color(Role::card, scheme), surface)};
        // Placeholders are checked in both the Active and the Inactive groups, because Qt paints
        // with the Inactive group when the window is not focused.
        const QPalette palette = Theme::palette(scheme);
        for (const QColor& ground : grounds) {
            const QColor texts[] = {
                Theme::over(Theme::color(Role::secondary, scheme), ground),
                Theme::over(palette.color(QPalette::Active, QPalette::PlaceholderText), ground),
                Theme::over(palette.color(QPalette::Inactive, QPalette::PlaceholderText), ground),
            };
            for (const QColor& text : texts) {
                // QColor::name() drops alpha, which is harmless here because every text has
                // already been composited to an opaque colour.
                EXPECT_GE(contrast(text, ground), 4.5)
                    << text.name().toStdString() << " on " << ground.name().toStdString();
            }
        }
    }
}

// color() hands back a reference to one stored QColor, so two lookups of the same role and scheme
// share an address.
TEST(Theme, LookupsReturnTheOneStoredColour)
{
    EXPECT_EQ(&Theme::color(Role::card, ColorScheme::dark),
              &Theme::color(Role::card, ColorScheme::dark));
    // The third argument scales the role's own alpha. Primary is opaque, so 1 × 0.12 = 0.12.
    EXPECT_NEAR(Theme::color(Role::primary, ColorScheme::dark, 0.12).alphaF(), 0.12, 0.005);
    // Tertiary in dark has alpha 64/255 ≈ 0.251, and halving it gives about 0.125.
    EXPECT_NEAR(Theme::color(Role::tertiary, ColorScheme::dark, 0.5).alphaF(), 0.125, 0.005);
}

// The ApplicationScheme object is created anew in each pass, so each pass applies its own scheme
// before Theme::scheme() is read.
TEST(Theme, SchemeFollowsTheApplicationPalette)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const ApplicationScheme applied(scheme);
        EXPECT_EQ(Theme::scheme(), scheme);
        EXPECT_EQ(Theme::schemeOf(Theme::palette(scheme)), scheme);
    }
    // A palette that reads neither way counts as light.
    QPalette grey;
    // Window and text share one grey, so there is no light-on-dark or dark-on-light to read.
    grey.setColor(QPalette::Window, Qt::gray);
    grey.setColor(QPalette::WindowText, Qt::gray);
    EXPECT_EQ(Theme::schemeOf(grey), ColorScheme::light);
}

// The binding must update the label's palette each time the application scheme changes, including
// a change made while the label is hidden.
TEST(ThemeForeground, LabelsFollowASchemeChange)
{
    QWidget window;
    // The window is the label's parent and deletes it, so the raw new leaks nothing.
    QLabel& heading = *new QLabel(&window);
    sectionLabel(heading);
    window.show();
    // WindowText is the palette colour QLabel paints its text with, so it is the colour the user
    // sees.
    const auto shown = [&heading] { return heading.palette().color(QPalette::WindowText); };
    {
        const ApplicationScheme applied(ColorScheme::dark);
        EXPECT_EQ(shown(), Theme::color(Role::secondary, ColorScheme::dark));
    }
    // The dark ApplicationScheme's scope has ended before this light one is applied.
    const ApplicationScheme applied(ColorScheme::light);
    EXPECT_EQ(shown(), Theme::color(Role::secondary, ColorScheme::light));

    // Binding again replaces the role instead of stacking a second binding.
    ThemeForeground::bind(&heading, Role::primary);
    // The binding lives as a ThemeForeground child of the label, so counting children shows
    // whether a second binding was stacked on the first.
    EXPECT_EQ(heading.findChildren<ThemeForeground*>().size(), 1);
    EXPECT_EQ(shown(), Theme::color(Role::primary, ColorScheme::light));

    // A hidden label hears no palette change; it catches up when shown.
    window.hide();
    // The scheme changes while the window is hidden, and only the later show() can bring the label
    // up to date.
    const ApplicationScheme darkAgain(ColorScheme::dark);
    window.show();
    EXPECT_EQ(shown(), Theme::color(Role::primary, ColorScheme::dark));
}

TEST(ThemeForeground, SectionLabelFontAndFormat)
{
    QLabel heading;
    sectionLabel(heading);
    // Plain text keeps any markup in a heading literal.
    EXPECT_EQ(heading.textFormat(), Qt::PlainText);
    EXPECT_EQ(heading.font().pixelSize(), 11);
    EXPECT_EQ(heading.font().weight(), QFont::DemiBold);
    EXPECT_EQ(heading.font().letterSpacingType(), QFont::AbsoluteSpacing);
    // 1.1 px of absolute spacing is a tenth of the 11 px size.
    EXPECT_NEAR(heading.font().letterSpacing(), 1.1, 0.02);
    EXPECT_EQ(Fonts::callout().pixelSize(), 12);
    EXPECT_EQ(Fonts::caption().pixelSize(), 10);
    EXPECT_EQ(Fonts::caption2().pixelSize(), 10);
}

// The colour seen where `top` is drawn over the opaque `bottom`.
QColor over(const QColor& bottom, const QColor& top)
{
    // Straight alpha blending per channel: white at alpha 0.5 over black gives 0 + (1 − 0) × 0.5 =
    // 0.5. The result is opaque and bottom's alpha is ignored. The arguments run bottom first,
    // unlike the Theme::over calls above.
    const auto blend = [&](float b, float t) { return b + (t - b) * top.alphaF(); };
    return QColor::fromRgbF(blend(bottom.redF(), top.redF()), blend(bottom.greenF(), top.greenF()),
                            blend(bottom.blueF(), top.blueF()));
}

// The same relative luminance as the lambda inside contrast(), as a free function for the test
// below.
double luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// A destructive title sits on a form button, which sits on a card, which sits on the surface. The
// three layers are composited bottom-up before contrast is measured against the opaque destructive
// colour.
TEST(Theme, DestructiveTitlesReadOnAFormButtonInACard)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(int(scheme));
        // The form button's resting fill (the lighter of its two states) on a card.
        const double fill = scheme == ColorScheme::dark ? 0.10 : 0.06;
        const QColor button =
            over(over(Theme::color(Role::surface, scheme), Theme::color(Role::card, scheme)),
                 Theme::color(Role::primary, scheme, fill));
        const double a = luminance(button);
        const double b = luminance(Theme::color(Role::destructive, scheme));
        // This is the contrast() formula written out with two precomputed luminances.
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
    }
}

// Button and menu texts treat '&' as a mnemonic marker, so forControl doubles each one, and "&&"
// becomes "&&&&". Each line break, tab or Unicode separator becomes a space, so "\r\n" gives two.
// Markup and %1 pass through, and a null string stays null.
TEST(PlainText, ControlTextsShowWhatWasTyped)
{
    const struct {
        QString in;
        QString out;
    } rows[] = {
        {QStringLiteral("Read & write"), QStringLiteral("Read && write")},
        {QStringLiteral("&&"), QStringLiteral("&&&&")},
        {QStringLiteral("a\tb\nc\r\nd"), QStringLiteral("a b c  d")},
        {QStringLiteral("x\u2028y\u2029z\u0085w\vv\fu"), QStringLiteral("x y z w v u")},
        {QStringLiteral("<b>%1</b>"), QStringLiteral("<b>%1</b>")},
        {QString(), QString()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PlainText::forControl(row.in), row.out) << row.in.toStdString();
    }
}

// forCaption inserts a zero-width space after every 24 characters that run without a space, so
// wrapping can break inside a long word. A multi-line text keeps only its first line and ends with
// an ellipsis.
TEST(PlainText, CaptionsCutAndBreakLongRuns)
{
    const QString zwsp(QChar(0x200B));
    // 24 is the longest run forCaption leaves unbroken, per the rows below.
    const QString word24 = QString(24, u'w');
    const struct {
        const char* what;
        QString in;
        QString out;
    } rows[] = {
        {"a sentence stays as it is", QStringLiteral("couldn't write tasks.json: disk full"),
         QStringLiteral("couldn't write tasks.json: disk full")},
        {"a run of 24 is left whole", word24 + QStringLiteral(" x"), word24 + QStringLiteral(" x")},
        {"a longer run breaks after each 24", word24 + word24 + QStringLiteral("ab c"),
         word24 + zwsp + word24 + zwsp + QStringLiteral("ab c")},
        {"a character of several code points is never split",
         QString(24, u'a') + QStringLiteral("e\u0301"),
         QString(24, u'a') + zwsp + QStringLiteral("e\u0301")},
        {"only the first line, cut", QStringLiteral("first\nsecond"),
         QStringLiteral("first") + QChar(0x2026)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PlainText::forCaption(row.in), row.out) << row.what;
    }
}

// shownPart may pass maxLength to finish the character it is in. With a limit of 3, "ab😀cd" keeps
// both surrogates, 4 code units, and then adds the ellipsis.
TEST(PlainText, ShownPartKeepsTheStartOfALongText)
{
    const QString ellipsis(QChar(0x2026));
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        const char* what;
        QString in;
        qsizetype maxLength;
        QString out;
    } rows[] = {
        {"a text that fits stays whole", QStringLiteral("Write intro"), 11,
         QStringLiteral("Write intro")},
        {"a longer one is cut and says so", QStringLiteral("Write intro"), 5,
         QStringLiteral("Write") + ellipsis},
        {"a pair of surrogates is never split", QStringLiteral("ab") + emoji + QStringLiteral("cd"),
         3, QStringLiteral("ab") + emoji + ellipsis},
        {"nor a letter with its marks", QStringLiteral("abe\u0301\u0302cd"), 3,
         QStringLiteral("abe\u0301\u0302") + ellipsis},
        {"a cut that keeps everything adds nothing", QStringLiteral("abe\u0301"), 3,
         QStringLiteral("abe\u0301")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PlainText::shownPart(row.in, row.maxLength), row.out) << row.what;
    }
    // A megabyte keeps only its start.
    const QString huge(1 << 20, u'x');
    // 1 << 20 is 1,048,576 characters; only the first 1024 survive, plus one ellipsis.
    const QString shown = PlainText::shownPart(huge, 1024);
    EXPECT_EQ(shown, QString(1024, u'x') + ellipsis);
}

TEST(PlainText, RichTextAndLabelsNeverReadMarkup)
{
    // The five characters <, >, &, " become entities, so the text renders literally in rich text.
    EXPECT_EQ(PlainText::forRichText(QStringLiteral("<i>a</i> & \"b\"")),
              QStringLiteral("&lt;i&gt;a&lt;/i&gt; &amp; &quot;b&quot;"));
    QLabel label;
    label.setTextFormat(Qt::RichText);
    PlainText::setLabel(label, QStringLiteral("<b>task</b>"));
    // setLabel forces PlainText even on a label already set to RichText.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>task</b>"));
}

} // namespace
} // namespace pendril

namespace pendril {
namespace {

TEST(Theme, MixPastTheEndsStaysAColour)
{
    // A spring overshooting its target asks for a mix beyond 0…1.
    const QColor from = QColor::fromRgbF(0, 0, 0, 0.5f);
    // The expected values match a linear blend clamped per component into 0…1. Alpha 0.5 + (1 −
    // 0.5) × −0.2 = 0.4, while red 0 + 1 × −0.2 = −0.2 is held at 0; at 1.1 every component clamps
    // to the target's.
    const QColor to = QColor::fromRgbF(1, 1, 1, 1);
    EXPECT_EQ(Theme::mix(from, to, 1.1), to);
    EXPECT_NEAR(Theme::mix(from, to, -0.2).alphaF(), 0.4, 0.001);
    EXPECT_EQ(Theme::mix(from, to, -0.2).redF(), 0.0f);
}

} // namespace
} // namespace pendril
