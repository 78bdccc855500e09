#include "core/stats/AppUsageRecorder.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// Seconds after 10:00 UTC.
QDateTime at(double seconds)
{
    return QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC).addMSecs(qRound64(seconds * 1000));
}

const QString editor = QStringLiteral("org.example.Editor");
const QString browser = QStringLiteral("org.example.Browser");

using Usage = QList<AppUsage>;

} // namespace

TEST(AppUsageRecorder, NothingIsCountedBeforeAFrontItemIsKnown)
{
    AppUsageRecorder recorder;
    recorder.begin(std::nullopt, QString(), at(0));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.frontmost());

    // Not recording: activate only notes the item.
    recorder.activate(editor, QStringLiteral("Editor"), at(5));
    EXPECT_FALSE(recorder.isRecording());
    recorder.resume(at(10));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.finish(at(70)), (Usage{{editor, QStringLiteral("Editor"), 60}}));
    EXPECT_FALSE(recorder.isRecording());
}

TEST(AppUsageRecorder, ANewSessionStartsFromEmptyTotalsAndKeepsTheLastFrontItem)
{
    AppUsageRecorder recorder;
    recorder.begin(editor, QStringLiteral("Editor"), at(0));
    recorder.suspend(at(100));
    EXPECT_EQ(recorder.finish(at(200)), (Usage{{editor, QStringLiteral("Editor"), 100}}));
    EXPECT_EQ(recorder.frontmost(),
              (AppUsageRecorder::FrontItem{editor, QStringLiteral("Editor")}));

    // The kept item is counted at once; reporting the real front item at the same moment
    // leaves it a zero-second entry that finish drops.
    recorder.begin(std::nullopt, QString(), at(300));
    EXPECT_TRUE(recorder.isRecording());
    recorder.activate(browser, QStringLiteral("Browser"), at(300));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.finish(at(330)), (Usage{{browser, QStringLiteral("Browser"), 30}}));

    // begin with an id replaces the front item and drops the open segment uncounted.
    recorder.begin(editor, QStringLiteral("Editor"), at(400));
    recorder.begin(browser, QStringLiteral("Browser"), at(500));
    EXPECT_EQ(recorder.finish(at(560)), (Usage{{browser, QStringLiteral("Browser"), 60}}));
}

TEST(AppUsageRecorder, SuspendedTimeIsNotCountedUntilResume)
{
    AppUsageRecorder recorder;
    recorder.begin(editor, QStringLiteral("Editor"), at(0));
    recorder.suspend(at(300));
    recorder.suspend(at(350)); // nothing open: nothing happens
    recorder.activate(browser, QStringLiteral("Browser"), at(420));
    EXPECT_FALSE(recorder.isRecording());
    recorder.resume(at(480));
    recorder.resume(at(500)); // already open: still counts from 480
    recorder.activate(editor, QStringLiteral("Editor"), at(600));
    EXPECT_EQ(recorder.finish(at(660)), (Usage{{editor, QStringLiteral("Editor"), 360},
                                               {browser, QStringLiteral("Browser"), 120}}));
}

TEST(AppUsageRecorder, FinishKeepsWholeSecondsOrderedByTimeThenByNameInCodePointOrder)
{
    AppUsageRecorder recorder;
    const auto show = [&](const char* id, const QString& name, double from, double to) {
        recorder.activate(QString::fromUtf8(id), name, at(from));
        recorder.resume(at(from));
        recorder.suspend(at(to));
    };
    recorder.begin(std::nullopt, QString(), at(0));
    show("short", QStringLiteral("Short"), 0, 0.6);
    show("zeta", QStringLiteral("Zeta"), 1, 121);
    show("alpha", QStringLiteral("alpha"), 200, 320);
    // Equal times in code-point order ("Zeta" before "alpha"), the decomposed É compared
    // composed (after "alpha"; uncomposed it would come first).
    show("ecrire", QStringLiteral("E\u0301crire"), 400, 520);
    show("long", QStringLiteral("Long"), 600, 900);
    // The same id under another name adds to the entry without renaming it.
    show("long", QStringLiteral("Long Pro"), 1000, 1000.5);
    show("short", QStringLiteral("Short"), 1100, 1100.3);

    EXPECT_EQ(recorder.finish(at(2000)),
              (Usage{{QStringLiteral("long"), QStringLiteral("Long"), 300.5},
                     {QStringLiteral("zeta"), QStringLiteral("Zeta"), 120},
                     {QStringLiteral("alpha"), QStringLiteral("alpha"), 120},
                     {QStringLiteral("ecrire"), QStringLiteral("\u00c9crire"), 120}}));
    // The 0.9 s of "short" did not reach a second. The totals are gone after finish.
    EXPECT_TRUE(recorder.finish(at(3000)).isEmpty());
}

TEST(AppUsageRecorder, CanonicallyEqualIdsAreOneEntry)
{
    // One app reported once with a composed and once with a decomposed é in its id.
    const QString composed = QStringLiteral("org.example.\u00e9diteur");
    const QString decomposed = QStringLiteral("org.example.e\u0301diteur");
    AppUsageRecorder recorder;
    recorder.begin(composed, QStringLiteral("Éditeur"), at(0));
    recorder.activate(decomposed, QStringLiteral("Editeur"), at(60));
    recorder.activate(browser, QStringLiteral("Browser"), at(90));
    EXPECT_EQ(recorder.finish(at(120)), (Usage{{composed, QStringLiteral("Éditeur"), 90},
                                               {browser, QStringLiteral("Browser"), 30}}));
}

TEST(AppUsageRecorder, AClockThatWentBackCountsNothing)
{
    AppUsageRecorder recorder;
    recorder.begin(editor, QStringLiteral("Editor"), at(600));
    recorder.activate(browser, QStringLiteral("Browser"), at(300));
    EXPECT_TRUE(recorder.finish(at(200)).isEmpty());
    EXPECT_FALSE(recorder.isRecording());
}
