#include "ui/tasks/TitleMeasure.h"

#include "ui/tasks/TaskTitle.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace pendril {
namespace {

TEST(TitleMeasure, EstimatesAWidthCloseToTheShapedOne)
{
    const QFont font = TaskTitle::titleFont();
    const QFontMetricsF metrics(font);
    TitleMeasure measure(font);
    struct Case {
        QString title;
        // How far the estimate may be off, as a share of the shaped width.
        qreal share;
    };
    const Case cases[] = {
        {QStringLiteral("Write intro"), 0.05},
        {QStringLiteral("Review pull request #42 & reply today"), 0.05},
        {QStringLiteral("Ünïcödé Ελληνικά Русский עברית"), 0.05},
        {QStringLiteral("Tea \U0001F375 at four"), 0.05},
        // Kerning, all that is left out, only narrows: dense pairs make the estimate wider.
        {QStringLiteral("AVAVAV To Ty Wa"), 0.15},
    };
    for (const Case& c : cases) {
        const qreal shaped = metrics.horizontalAdvance(c.title);
        EXPECT_NEAR(measure.width(c.title), shaped, c.share * shaped + 1) << c.title.toStdString();
    }
}

TEST(TitleMeasure, CountsWhatALineShows)
{
    TitleMeasure measure(TaskTitle::titleFont());
    const float words = measure.width(QStringLiteral("Write intro"));
    EXPECT_GT(words, 0);
    // Line breaks and tabs show as spaces; blanks at the end hang past a line's end.
    EXPECT_EQ(measure.width(QStringLiteral("Write\nintro")), words);
    EXPECT_EQ(measure.width(QStringLiteral("Write\tintro")), words);
    EXPECT_EQ(measure.width(QStringLiteral("Write intro  \n\t")), words);
    EXPECT_GT(measure.width(QStringLiteral("  Write intro")), words);
    EXPECT_EQ(measure.width(QString()), 0);
    EXPECT_EQ(measure.width(QStringLiteral("   ")), 0);
    // A megabyte, or a run of blanks wider than any row before more text: wider than any row.
    EXPECT_EQ(measure.width(QString(1 << 20, u'x')), TitleMeasure::widest);
    EXPECT_EQ(measure.width(QString(1 << 20, u' ') + u'x'), TitleMeasure::widest);
}

} // namespace
} // namespace pendril
