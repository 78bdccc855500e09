/*
 * Tests AppUsageList, a list of app usages that either owns its entries or refers into a pool that
 * AppUsageCollector fills while sessions are read. The collected helper drives one collector for
 * all lists in order: beginList, one add per entry, then finishList. The tests check that both
 * kinds behave and compare as the same value, that a repeated id and name pair is stored once,
 * that entries survive a pool too large for two-byte numbers, and that writing matches the QList
 * form.
 */
#include "core/records/AppUsageList.h"

#include "core/json/JsonWriter.h"
#include "core/json/StrictJson.h"
#include "core/records/AppUsageCollector.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <vector>

using namespace pendril;

namespace {

const AppUsage editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 600};
const AppUsage mail{QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 120.25};
const AppUsage away{AppUsage::away, QStringLiteral("Away"), 30};

// The lists of sessions read together: one pool for all, each pair once.
std::vector<AppUsageList> collected(const QList<QList<AppUsage>>& lists)
{
    // The texts must stay in place until each list is finished.
    std::vector<QByteArray> texts;
    std::vector<AppUsageList> made;
    AppUsageCollector collector;
    for (const QList<AppUsage>& list : lists) {
        collector.beginList();
        texts.clear();
        // Reserving room for all of the list's texts means no push_back reallocates the vector and
        // moves elements already passed to add.
        texts.reserve(std::size_t(list.size()) * 2);
        for (const AppUsage& usage : list) {
            texts.push_back(usage.bundleID.toUtf8());
            texts.push_back(usage.name.toUtf8());
            collector.add(texts[texts.size() - 2], texts.back(), usage.seconds);
        }
        made.push_back(collector.finishList());
    }
    return made;
}

} // namespace

TEST(AppUsageList, IsAValueWhoseEntriesCompareByTheirEqualityWhateverThePool)
{
    const QList<AppUsage> entries{editor, mail, editor, away};
    const std::vector<AppUsageList> read = collected({{mail}, entries, {}, {editor}});
    const AppUsageList own(entries);

    // read[1] comes from a pool that also holds the other three lists, while own holds its entries
    // itself. Every accessor must answer the same for both.
    for (const AppUsageList& list : {read[1], own}) {
        EXPECT_EQ(list.size(), 4);
        EXPECT_EQ(list.toList(), entries);
        EXPECT_EQ(list, entries);
        EXPECT_EQ(list.at(1), mail);
        EXPECT_EQ(list.constFirst(), editor);
        EXPECT_EQ(list.bundleIDAt(3), AppUsage::away);
        EXPECT_EQ(list.nameAt(2), QStringLiteral("Editor"));
        EXPECT_EQ(list.secondsAt(1), 120.25);
        QList<AppUsage> iterated;
        for (const AppUsage& usage : list) {
            iterated.append(usage);
        }
        EXPECT_EQ(iterated, entries);
    }
    EXPECT_EQ(read[1], own);
    EXPECT_EQ(read[0], AppUsageList({mail}));
    EXPECT_EQ(read[2], AppUsageList());
    EXPECT_TRUE(read[2].isEmpty());
    EXPECT_EQ(read[3], AppUsageList({editor}));

    // A copy shares the pool and stays as it was when the original is replaced.
    AppUsageList changed = read[1];
    const AppUsageList copy = changed;
    changed = AppUsageList({away});
    EXPECT_EQ(copy, entries);
    EXPECT_EQ(changed, QList<AppUsage>{away});

    const AppUsage decomposedEditor{editor.bundleID, QString::fromUtf16(u"E\u0301ditor"), 600};
    const AppUsage composedEditor{editor.bundleID, QStringLiteral("\u00C9ditor"), 600};
    const AppUsage nan{editor.bundleID, editor.name, std::nan("")};
    // Entries compare exactly and in order, except that names compare by canonical form, so a
    // composed É matches a decomposed one. A NaN seconds value makes even identical lists unequal,
    // since NaN never equals itself.
    const struct {
        QList<AppUsage> a;
        QList<AppUsage> b;
        bool equal;
    } cases[] = {
        {{editor, mail}, {editor, mail}, true},
        {{editor, mail}, {mail, editor}, false},
        {{editor}, {editor, editor}, false},
        {{editor}, {AppUsage{editor.bundleID, editor.name, 601}}, false},
        {{editor}, {AppUsage{editor.bundleID, QStringLiteral("editor"), 600}}, false},
        {{composedEditor}, {decomposedEditor}, true},
        {{nan}, {nan}, false},
        {{}, {}, true},
    };
    for (const auto& c : cases) {
        // Each pair is compared four ways: pooled with pooled, owned with owned, pooled with
        // owned, and owned with a plain QList.
        const std::vector<AppUsageList> together = collected({c.a, c.b});
        EXPECT_EQ(together[0] == together[1], c.equal) << c.a.size() << " " << c.b.size();
        EXPECT_EQ(AppUsageList(c.a) == AppUsageList(c.b), c.equal);
        EXPECT_EQ(together[0] == AppUsageList(c.b), c.equal);
        EXPECT_EQ(AppUsageList(c.a) == c.b, c.equal);
    }
}

TEST(AppUsageList, ReadTogetherTheListsKeepEachIdAndNameOnce)
{
    const std::vector<AppUsageList> read = collected({{editor, mail}, {mail, editor}});
    // Editor is the first pair in list one and the second pair in list two, yet both positions
    // point at the same bytes.
    EXPECT_EQ(read[0].bundleIDAt(0).constData(), read[1].bundleIDAt(1).constData());
    EXPECT_EQ(read[0].nameAt(1).constData(), read[1].nameAt(0).constData());
    // The same id under another name is another pair.
    const std::vector<AppUsageList> renamed =
        collected({{editor}, {AppUsage{editor.bundleID, QStringLiteral("Old Editor"), 5}}});
    // The renamed entry reads back its own name, not Editor's.
    EXPECT_EQ(renamed[1].nameAt(0), QStringLiteral("Old Editor"));
}

TEST(AppUsageList, KeepsEveryEntryWhenAPoolHoldsMorePairsThanTwoBytesCount)
{
    QList<AppUsage> many;
    for (int i = 0; i < 70'000; ++i) {
        many.append(
            {QStringLiteral("app.%1").arg(i), QStringLiteral("App %1").arg(i % 1000), double(i)});
    }
    // Half before the pool outgrows two-byte numbers, in one list, the rest in another.
    const std::vector<AppUsageList> read = collected({many.mid(0, 35'000), many.mid(35'000)});
    const AppUsageList own(many);
    for (const qsizetype i : {0, 1, 34'999}) {
        EXPECT_EQ(read[0].at(i), many.at(i));
    }
    // Every bundle id is distinct, so the pool holds 35,000 pairs after the first list, and entry
    // i of the second list is pair 35,000 + i counting from 0. At i = 30,535 that is pair 65,535,
    // the last number two bytes can hold, and i = 30,536 is the first pair past it.
    for (const qsizetype i : {0, 30'535, 30'536, 34'999}) {
        EXPECT_EQ(read[1].at(i), many.at(35'000 + i));
    }
    EXPECT_EQ(own, many);
}

TEST(AppUsageList, WritesTheArrayThatItsEntriesWrite)
{
    const QList<AppUsage> entries{editor, mail, away};
    const QByteArray asEntries = StrictJson::encode(entries);
    // An owned list, a pooled list and the empty list must each write exactly the text that a
    // QList<AppUsage> writes.
    EXPECT_EQ(StrictJson::encode(AppUsageList(entries)), asEntries);
    EXPECT_EQ(StrictJson::encode(collected({entries})[0]), asEntries);
    EXPECT_EQ(StrictJson::encode(AppUsageList()), QByteArray("[]\n"));

    // An infinite seconds value makes encoding throw JsonError.
    const AppUsageList infinite({AppUsage{editor.bundleID, editor.name, INFINITY}});
    EXPECT_THROW(StrictJson::encode(infinite), JsonError);
}
