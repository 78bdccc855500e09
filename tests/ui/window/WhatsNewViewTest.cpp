/*
 * Checks WhatsNewView's two static helpers and the widgets it builds. dateText should give a
 * locale-formatted date for a real year-month-day, and the text as written otherwise. groups
 * should keep only the non-empty lists, in the order New, Improved, Fixed. The view should list
 * entries in the order given, show every label as plain text, and set each bullet level with its
 * item's first line.
 */
#include "ui/window/WhatsNewView.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace pendril;

namespace {

// Every group list defaults to empty, so each test fills in only the groups it checks.
ChangelogEntry entry(const QString& version, const QString& date, QStringList added = {},
                     QStringList improved = {}, QStringList fixed = {})
{
    return {version, date, std::move(added), std::move(improved), std::move(fixed)};
}

// Returns the text of every QLabel under the widget in findChildren order, so tests can use
// contains, count and indexOf on what is shown.
QStringList texts(const QWidget& view)
{
    QStringList result;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        result << label->text();
    }
    return result;
}

} // namespace

TEST(WhatsNewView, ReleaseDatesInTheUsersLocaleOrAsWritten)
{
    // The two zones lie on either side of UTC, and each case must give the same day under both: a
    // date-only string may not shift a day with the zone.
    const Calendar newYork(QTimeZone("America/New_York"));
    const Calendar kolkata(QTimeZone("Asia/Kolkata"));
    // Unpadded parts like "2026-3-5" still parse, while an impossible day ("2025-02-30"), a
    // missing day ("2025-01") or free text come back unchanged.
    const struct {
        const char* date;
        const char* locale;
        const char* shown;
    } cases[] = {
        {"2025-01-07", "en_US", "January 7, 2025"},
        {"2025-01-07", "de_DE", "7. Januar 2025"}, // a 24-hour locale keeps its own order
        {"2026-3-5", "en_US", "March 5, 2026"},
        {"Winter 2025", "en_US", "Winter 2025"},
        {"2025-02-30", "en_US", "2025-02-30"},
        {"2025-01", "en_US", "2025-01"},
    };
    for (const auto& c : cases) {
        for (const Calendar& calendar : {newYork, kolkata}) {
            // The trace names only the date and locale, so a failure reads the same under both
            // zones.
            SCOPED_TRACE(std::string(c.date) + " " + c.locale);
            EXPECT_EQ(
                WhatsNewView::dateText(entry(QStringLiteral("1.0"), QString::fromUtf8(c.date)),
                                       QLocale(QString::fromLatin1(c.locale)), calendar),
                QString::fromUtf8(c.shown));
        }
    }
}

TEST(WhatsNewView, OnlyNonEmptyGroupsInTheirOrder)
{
    using Groups = QList<std::pair<QString, QStringList>>;
    // An entry with no items gives no groups at all, not three empty ones.
    EXPECT_EQ(WhatsNewView::groups(entry(QStringLiteral("1"), {})), Groups{});
    EXPECT_EQ(WhatsNewView::groups(entry(QStringLiteral("1"), {}, {}, {}, {QStringLiteral("x")})),
              (Groups{{QStringLiteral("Fixed"), {QStringLiteral("x")}}}));
    EXPECT_EQ(WhatsNewView::groups(entry(QStringLiteral("1"), {}, {QStringLiteral("a")},
                                         {QStringLiteral("b")}, {QStringLiteral("c")})),
              (Groups{{QStringLiteral("New"), {QStringLiteral("a")}},
                      {QStringLiteral("Improved"), {QStringLiteral("b")}},
                      {QStringLiteral("Fixed"), {QStringLiteral("c")}}}));
}

TEST(WhatsNewView, ShowsTheEntriesInTheirOrderOrTheEmptyText)
{
    const QLocale us(QStringLiteral("en_US"));
    const Calendar calendar(QTimeZone("America/New_York"));
    // With no entries the only label is the empty text.
    const WhatsNewView empty({}, us, calendar);
    EXPECT_EQ(texts(empty), QStringList{WhatsNewView::emptyText});

    const WhatsNewView view({entry(QStringLiteral("1.1.0"), QStringLiteral("2026-01-20"), {}, {},
                                   {QStringLiteral("Backups <b>&</b> exports")}),
                             entry(QStringLiteral("1.2.0"), QStringLiteral("2026-03-05"))},
                            us, calendar);
    const QStringList shown = texts(view);
    EXPECT_FALSE(shown.contains(WhatsNewView::emptyText));
    // As given (the notes come sorted); FIXED only where there are fixes; text shown plainly.
    EXPECT_LT(shown.indexOf(QStringLiteral("1.1.0")), shown.indexOf(QStringLiteral("1.2.0")));
    // The view shows group titles in capitals, so the fixes group appears as "FIXED" here while
    // groups() calls it "Fixed"; the second entry has no items, so it adds none.
    EXPECT_EQ(shown.count(QStringLiteral("FIXED")), 1);
    EXPECT_FALSE(shown.contains(QStringLiteral("NEW")));
    // The markup must come through literally, which the check below backs up: no label may render
    // rich text.
    EXPECT_TRUE(shown.contains(QStringLiteral("Backups <b>&</b> exports")));
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        EXPECT_NE(label->textFormat(), Qt::RichText) << label->text().toStdString();
    }
}

TEST(WhatsNewView, EachBulletMeetsTheFirstLineOfItsItemAndNoGapFollows)
{
    const QLocale us(QStringLiteral("en_US"));
    const Calendar calendar(QTimeZone("America/New_York"));
    const QString longItem =
        QStringLiteral("Daily goal, streaks with streak freezes, a heat map of "
                       "the year and a focus score for every session.");
    WhatsNewView view({entry(QStringLiteral("1.0.0"), QStringLiteral("2026-01-20"),
                             {longItem, QStringLiteral("Short.")})},
                      us, calendar);
    // Showing the view at a fixed size runs the layouts, so the positions and heights compared
    // below are real.
    view.resize(700, 600);
    view.show();
    for (const QString& text : {longItem, QStringLiteral("Short.")}) {
        const QLabel* body = nullptr;
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            // The last label with matching text wins; its parent widget is taken as the item's
            // row.
            body = label->text() == text ? label : body;
        }
        ASSERT_NE(body, nullptr);
        const QWidget* row = body->parentWidget();
        const QLabel* bullet = nullptr;
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            bullet = label->text() == QStringLiteral("\u2022") ? label : bullet;
        }
        ASSERT_NE(bullet, nullptr);
        // Same font and both set at the top: the same first baseline.
        EXPECT_EQ(bullet->y(), body->y()) << text.toStdString();
        EXPECT_TRUE(body->alignment() & Qt::AlignTop);
        EXPECT_TRUE(bullet->alignment() & Qt::AlignTop);
        // The row is as tall as its text at the row's width.
        EXPECT_EQ(row->height(), body->heightForWidth(body->width())) << text.toStdString();
    }
}
