/*
 * Exercises the AppUsageRow widget and the WhereFocusWent section that holds a list of them: the
 * fixed column layout, how names are shown, the bar colours rendered in each colour scheme, and
 * how the section rebuilds from a state. rowState and shown build states directly, so the widgets
 * are tested without going through WhereFocusWentState::of. Identity bundles a fake app catalog
 * with the AppIdentity that refers to it, so both outlive the rows under test.
 */
#include "ui/stats/WhereFocusWent.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "app/AppIdentity.h"
#include "support/FakeAppCatalog.h"
#include "ui/look/Theme.h"
#include "ui/stats/AppUsageRow.h"
#include "ui/stats/StatsTexts.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

namespace pendril {
namespace {

AppUsageRowState rowState(const QString& name, double fraction, bool distracting)
{
    AppUsageRowState row;
    row.app = {QStringLiteral("org.example.") + name, name, 600};
    row.fraction = fraction;
    row.distracting = distracting;
    row.time = QStringLiteral("10m");
    row.tag = distracting ? StatsTexts::distraction : QString();
    return row;
}

// The catalog is declared first, so it is constructed before identity, which is given its address,
// and destroyed after it.
struct Identity {
    test::FakeAppCatalog catalog;
    AppIdentity identity{&catalog};
};

// At every width the icon, name and time columns keep fixed sizes with 10-pixel gaps, and only the
// bar stretches. At 600 pixels the bar is 600 − 198 − 148 = 254 wide, and the tag runs to the
// right edge.
TEST(AppUsageRow, ColumnsKeepTheirWidthsAndTheBarTakesTheRest)
{
    for (const qreal width : {480.0, 600.0, 900.0}) {
        const auto parts = AppUsageRow::columns({width, 20});
        EXPECT_EQ(parts.icon, QRectF(0, 1, 18, 18));
        EXPECT_EQ(parts.name, QRectF(28, 0, 160, 20));
        EXPECT_EQ(parts.bar.left(), 198);
        EXPECT_EQ(parts.bar.height(), 10);
        EXPECT_EQ(parts.bar.width(), width - 198 - 148);
        EXPECT_EQ(parts.time.left(), parts.bar.right() + 10);
        EXPECT_EQ(parts.time.width(), 64);
        EXPECT_EQ(parts.tag.left(), parts.time.right() + 10);
        EXPECT_EQ(parts.tag.right(), width);
    }
    // Too narrow for a bar: the bar column closes rather than overlapping the time.
    const auto narrow = AppUsageRow::columns({300, 20});
    EXPECT_EQ(narrow.bar.width(), 0);
    EXPECT_GE(narrow.time.left(), narrow.name.right());
}

// Newlines and tabs become single spaces, so a name stays on one line. An 80-character name is cut
// with an ellipsis (U+2026), while the accessible name keeps the full name followed by the time
// text.
TEST(AppUsageRow, NamesShowOnOneLineElidedInTheirColumn)
{
    Identity apps;
    AppUsageRowState state = rowState(QStringLiteral("Editor"), 1, false);
    state.app.name = QStringLiteral("Two\nlines\tand a tab");
    AppUsageRow row(apps.identity, state);
    EXPECT_EQ(row.shownName(), QStringLiteral("Two lines and a tab"));

    state.app.name = QString(80, u'W');
    row.setState(state);
    EXPECT_TRUE(row.shownName().endsWith(QChar(0x2026)));
    EXPECT_EQ(row.accessibleName(), state.app.name + QStringLiteral(", 10m"));
}

// With a fraction of 0.01 the bar is lifted to its six-pixel minimum. Three pixels in shows the
// fill for the row's kind in each scheme, and eight pixels in lies past the bar and must be
// transparent.
TEST(AppUsageRow, BarsAreFilledByKindAndNeverNarrowerThanSixPixels)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        const struct {
            const char* what;
            bool distracting;
            QColor fill;
        } cases[] = {
            {"focus", false, Theme::color(Theme::Role::primary, scheme, 0.85)},
            {"distraction", true, Theme::color(Theme::Role::secondary, scheme, 0.45)},
        };
        for (const auto& c : cases) {
            Identity apps;
            AppUsageRow row(apps.identity, rowState(QStringLiteral("Chat"), 0.01, c.distracting));
            row.resize(600, AppUsageRow::rowHeight());
            const auto parts = AppUsageRow::columns(QSizeF(row.size()));
            const QImage image = test::render(row);
            const int y = int(parts.bar.center().y());
            const int left = int(parts.bar.left());

            EXPECT_TRUE(test::near(test::pixel(image, {left + 3, y}), c.fill, 3))
                << c.what << " "
                << test::pixel(image, {left + 3, y}).name(QColor::HexArgb).toStdString();
            EXPECT_EQ(test::pixel(image, {left + 8, y}).alpha(), 0) << c.what;
        }
    }
}

// Uses the same note rule the state tests check: the nothingRecorded hint when there are no rows,
// the privacy note otherwise.
WhereFocusWentState shown(QList<AppUsageRowState> rows, std::optional<QString> score)
{
    WhereFocusWentState state;
    state.visible = true;
    state.rows = std::move(rows);
    state.score = std::move(score);
    state.note = state.rows.isEmpty() ? StatsTexts::nothingRecorded : StatsTexts::privacyNote;
    return state;
}

// A newly built section stays hidden until a visible state arrives. A missing score hides the
// score label, an empty row list shows the hint, and a default-constructed state hides the whole
// section again.
TEST(WhereFocusWent, TheSectionFollowsItsState)
{
    Identity apps;
    WhereFocusWent section(apps.identity);
    EXPECT_TRUE(section.isHidden());

    section.setState(shown({rowState("Editor", 1, false), rowState("Chat", 0.5, true)},
                           QStringLiteral("75% outside distractions")));
    EXPECT_FALSE(section.isHidden());
    ASSERT_EQ(section.rows().size(), 2);
    AppUsageRow* first = section.rows().first();
    EXPECT_EQ(section.score().text(), QStringLiteral("75% outside distractions"));
    EXPECT_FALSE(section.score().isHidden());
    EXPECT_EQ(section.note().text(), StatsTexts::privacyNote);

    // One row less, no score: the first row stays and shows the new state.
    section.setState(shown({rowState("Browser", 1, false)}, std::nullopt));
    ASSERT_EQ(section.rows().size(), 1);
    EXPECT_EQ(section.rows().first(), first);
    EXPECT_EQ(first->state().app.name, QStringLiteral("Browser"));
    EXPECT_TRUE(section.score().isHidden());

    section.setState(shown({}, std::nullopt));
    EXPECT_TRUE(section.rows().isEmpty());
    EXPECT_EQ(section.note().text(), StatsTexts::nothingRecorded);

    section.setState(WhereFocusWentState{});
    EXPECT_TRUE(section.isHidden());
}

} // namespace
} // namespace pendril
