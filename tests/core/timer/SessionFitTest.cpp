/*
 * Checks SessionFit::evaluate, which decides whether a phase fits before the next event, less a
 * buffer. The answer is fits, shorten to the gap rounded down to whole minutes, or noRoom when
 * that gap is under minimumSession seconds. The second test checks that equality compares the kind
 * and, for shorten, the seconds.
 */
#include "core/timer/SessionFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

namespace {

// Every case is evaluated as if it were 10:00 UTC now.
const QDateTime ten = QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2025, 3, 14), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(SessionFit, FitsAPhaseBeforeTheNextEvent)
{
    // The gap is the time to the event minus the buffer. At 10:40 with 120 s that is 2400 − 120 =
    // 2280 s. At 10:11 it is 540 s, under the 600 s minimum, yet a 300 s phase still fits. At now
    // + 870 s it is 750 s, rounded down to 720.
    const struct {
        const char* what;
        std::optional<QDateTime> event;
        double duration;
        double buffer;
        SessionFit expected;
    } cases[] = {
        {"gap 2280 s is long enough", at(10, 40), 1500, 120, SessionFit::fits()},
        {"shortened to 38 minutes", at(10, 40), 3000, 120, SessionFit::shorten(2280)},
        {"a phase exactly as long as the gap", at(10, 40), 2280, 120, SessionFit::fits()},
        {"gap 540 s leaves no room", at(10, 11), 1500, 120, SessionFit::noRoom()},
        {"a short phase still fits a short gap", at(10, 11), 300, 120, SessionFit::fits()},
        {"a gap of exactly ten minutes", at(10, 12), 1500, 120, SessionFit::shorten(600)},
        {"rounded down to whole minutes", ten.addSecs(870), 1500, 120, SessionFit::shorten(720)},
        {"a negative buffer counts as none", at(10, 20), 1500, -300, SessionFit::shorten(1200)},
        {"a NaN buffer counts as none", at(10, 20), 1500, std::nan(""), SessionFit::shorten(1200)},
        {"an endless buffer leaves no room", at(10, 40), 1500,
         std::numeric_limits<double>::infinity(), SessionFit::noRoom()},
        {"an event now", at(10, 0), 1500, 120, SessionFit::fits()},
        {"an event in the past", at(9, 0), 1500, 120, SessionFit::fits()},
        {"no event", std::nullopt, 1500, 120, SessionFit::fits()},
        {"an invalid event", QDateTime(), 1500, 120, SessionFit::fits()},
    };
    for (const auto& c : cases) {
        // A past, present, absent or invalid event imposes no limit, so only a valid future event
        // can shorten the phase or leave no room.
        EXPECT_EQ(SessionFit::evaluate(ten, c.duration, c.event, c.buffer), c.expected) << c.what;
    }
    EXPECT_EQ(SessionFit::minimumSession, 600);
}

TEST(SessionFit, EqualOnlyInCaseAndLength)
{
    // Two shorten values are equal only when their seconds match too.
    EXPECT_EQ(SessionFit::shorten(600), SessionFit::shorten(600));
    EXPECT_NE(SessionFit::shorten(600), SessionFit::shorten(660));
    EXPECT_NE(SessionFit::fits(), SessionFit::noRoom());
    EXPECT_EQ(SessionFit::shorten(720).kind(), SessionFit::Kind::shorten);
    EXPECT_EQ(SessionFit::shorten(720).seconds(), 720);
}
