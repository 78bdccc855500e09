/*
 * Exercises PollBackoff by scripting which polls get absurd answers and recording, fire by fire,
 * whether it polled or let the fire pass. Each case uses a fresh backoff with a most of 4, and the
 * trace shows the gap after each absurd answer doubling up to that most. A sane answer, or reset,
 * brings back polling on every fire.
 */
#include "focus/PollBackoff.h"

#include <gtest/gtest.h>

#include <QString>

using namespace pendril;

namespace {

// A run of fires: "p" polls and the answer is sane, "a" polls and it is absurd, "." lets the
// fire pass.
QString run(PollBackoff& backoff, const QString& answers, int fires)
{
    QString seen;
    // Indexes answers only on fires that poll; once past the end of answers, every later poll
    // counts as sane.
    qsizetype next = 0;
    for (int fire = 0; fire < fires; ++fire) {
        if (!backoff.fire()) {
            seen += u'.';
            continue;
        }
        const bool absurd = next < answers.size() && answers[next] == u'a';
        ++next;
        seen += absurd ? u'a' : u'p';
        backoff.answered(absurd);
    }
    return seen;
}

TEST(PollBackoff, AbsurdAnswersInARowLetTwiceAsManyFiresPassUpToTheMost)
{
    struct Case {
        const char* what;
        QString answers;
        int fires;
        QString expected;
    };
    // "aaaaa" over 18 fires: gaps of 1, 2, 4 and then 4 again give a.a..a....a....a.., with the
    // last gap cut short at fire 18.
    const Case cases[] = {
        {"sane answers: every fire", QStringLiteral("ppp"), 3, QStringLiteral("ppp")},
        {"absurd answers: 1, 2, 4, then the most (4)", QStringLiteral("aaaaa"), 18,
         QStringLiteral("a.a..a....a....a..")},
        {"a sane answer: the usual pace at once", QStringLiteral("aaap"), 12,
         QStringLiteral("a.a..a....pp")},
        {"absurd again after a sane one starts at 1", QStringLiteral("aapa"), 9,
         QStringLiteral("a.a..pa.p")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new backoff for each case, so no gap carries over from the case before.
        PollBackoff backoff(4);
        EXPECT_EQ(run(backoff, c.answers, c.fires), c.expected);
    }

    // Another source is asked at the usual pace.
    PollBackoff backoff(4);
    // Polls at fires 0 and 2, so after four fires the backoff is still inside a gap of 2.
    run(backoff, QStringLiteral("aaa"), 4);
    backoff.reset();
    EXPECT_EQ(run(backoff, QStringLiteral("p"), 2), QStringLiteral("pp"));
}

} // namespace
