/*
 * Tests BackupRotation::namesToDelete on lists of backup file names. Names fall into families by
 * prefix: "daily-", "pre-update-" and any "before-" name together. The expected lists fix how many
 * of each family are kept: 14 daily, 3 pre-update and 5 before- names. The function must return
 * the rest, with the families in a fixed order and each family listed oldest first by the date or
 * date and time at the end of the name. Names that match no family, or that use another ending or
 * letter case, are never returned.
 */
#include "core/storage/BackupRotation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pendril;

namespace {

// Builds one name per day from first to last inclusive, each as prefix plus a zero-padded March
// 2025 date. For example, days("daily-", 1, 2) gives daily-2025-03-01.json and
// daily-2025-03-02.json.
QStringList days(const char* prefix, int first, int last)
{
    QStringList names;
    for (int day = first; day <= last; ++day) {
        names.append(QStringLiteral("%1%2.json")
                         .arg(QString::fromUtf8(prefix))
                         .arg(QStringLiteral("2025-03-%1").arg(day, 2, 10, QLatin1Char('0'))));
    }
    return names;
}

// Takes the list by value so the caller's copy keeps its order. It is used to list names newest
// first, showing that the result is ordered by stamp, not by position.
QStringList reversed(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names;
}

} // namespace

TEST(BackupRotation, KeepsTheNewestOfEachFamily)
{
    // Each family sits exactly at its keep count (14, 3 and 5), so nothing is to be deleted.
    const QStringList full =
        days("daily-", 1, 14) + days("pre-update-1.4.2-", 1, 3) + days("before-import-", 1, 5);
    // Six names in one family that keeps five. The oldest stamp is the import at 2025-03-04
    // 09:00:00, listed second, while the reset on the same date at 10:00:00 is newer and stays.
    const QStringList safetySix{
        "before-reset-2025-03-04-100000.json",   "before-import-2025-03-04-090000.json",
        "before-restore-2025-03-05-080000.json", "before-import-2025-03-05-070000.json",
        "before-reset-2025-03-06-060000.json",   "before-restore-2025-03-06-050000.json",
    };
    const struct {
        const char* what;
        QStringList names;
        QStringList expected;
    } cases[] = {
        {"empty folder", {}, {}},
        {"every family at its keep count", full, {}},
        {"sixteen days, listed newest first",
         reversed(days("daily-", 1, 16)),
         {"daily-2025-03-01.json", "daily-2025-03-02.json"}},
        {"three reasons share one family", safetySix, {"before-import-2025-03-04-090000.json"}},
        {"a name without a date goes first, even when newest",
         days("daily-", 1, 14) + QStringList{"daily-notes.json"},
         {"daily-notes.json"}},
        {"other endings, other case and other names are never chosen",
         days("daily-", 1, 14) + QStringList{"daily-2025-01-01.json.bak", "Daily-2025-01-01.json",
                                             "notes.json", "2025-01-01.json"},
         {}},
        {"equal stamps keep their listed order",
         QStringList{"before-reset-2025-03-01-120000.json",
                     "before-import-2025-03-01-120000.json"} +
             days("before-import-", 2, 5),
         {"before-reset-2025-03-01-120000.json"}},
        {"a time sorts after the same date without one",
         QStringList{"before-import-2025-03-01-000000.json", "before-import-2025-03-01.json"} +
             days("before-import-", 2, 5),
         {"before-import-2025-03-01.json"}},
        {"families in order, each oldest first",
         days("before-x-", 1, 7) + days("pre-update-2-", 1, 5) + days("daily-", 1, 15),
         {"daily-2025-03-01.json", "pre-update-2-2025-03-01.json", "pre-update-2-2025-03-02.json",
          "before-x-2025-03-01.json", "before-x-2025-03-02.json"}},
    };
    for (const auto& c : cases) {
        // On failure, the message prints the list actually returned, joined by spaces.
        EXPECT_EQ(BackupRotation::namesToDelete(c.names), c.expected)
            << c.what << ": " << BackupRotation::namesToDelete(c.names).join(u' ').toStdString();
    }
}

// Each case holds one family exactly one name over its keep count, so the single name returned is
// the one with the oldest stamp.
TEST(BackupRotation, StampIsTheDateOrDateAndTimeAtTheEnd)
{
    // Names of one family sorted by their stamps: the first ones go.
    const struct {
        QStringList names;
        const char* oldest;
    } cases[] = {
        // "1.4.2-2025-03-04": only the date at the end counts, not the version before it.
        {{"pre-update-9.9-2025-03-05.json", "pre-update-1.4.2-2025-03-04.json",
          "pre-update-0.1-2025-03-06.json", "pre-update-0.1-2025-03-07.json"},
         "pre-update-1.4.2-2025-03-04.json"},
        // Six digits after the date are a time; a name ending in five has no stamp at all.
        {{"before-import-2025-03-04-153012.json", "before-import-2025-03-04-15301.json",
          "before-import-2025-03-05.json", "before-import-2025-03-06.json",
          "before-import-2025-03-07.json", "before-import-2025-03-08.json"},
         "before-import-2025-03-04-15301.json"},
    };
    // Compared as a one-name list, which also checks that nothing else is returned.
    for (const auto& c : cases) {
        EXPECT_EQ(BackupRotation::namesToDelete(c.names), QStringList{QString::fromUtf8(c.oldest)});
    }
}
