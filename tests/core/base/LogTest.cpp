/*
 * Checks that Log::line prefixes each line with the program name and passes format characters
 * through untouched, and that the innermost live Log::Capture collects the lines.
 */
#include "core/base/Log.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(Log, PrefixesLinesAndKeepsFormatCharactersAsData)
{
    Log::Capture capture;
    Log::line(QStringLiteral("skipped %s %n %1 entries"));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Pendril: skipped %s %n %1 entries")});
}

TEST(Log, InnermostCaptureWinsAndTheOuterOneResumes)
{
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::line(QStringLiteral("inner"));
        EXPECT_EQ(inner.lines().size(), 1);
    }
    Log::line(QStringLiteral("outer"));
    EXPECT_EQ(outer.lines(), QStringList{QStringLiteral("Pendril: outer")});
}
