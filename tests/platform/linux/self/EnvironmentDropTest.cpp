#include "platform/linux/self/EnvironmentDrop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

using namespace pendril;

namespace {

std::vector<const char*> entries(char** array)
{
    std::vector<const char*> all;
    for (char** entry = array; *entry != nullptr; ++entry) {
        all.push_back(*entry);
    }
    return all;
}

} // namespace

TEST(EnvironmentDrop, TheVariableGoesWhileTheArrayAReaderWalksStaysAsItWas)
{
    ASSERT_EQ(::setenv("PENDRIL_TEST_DROP", "1", 1), 0);
    ASSERT_EQ(::setenv("PENDRIL_TEST_DROP_KEPT", "2", 1), 0);
    // What a reader on another thread may be in the middle of.
    char** const walked = environ;
    const std::vector<const char*> before = entries(walked);

    dropEnvironmentVariable("PENDRIL_TEST_DROP");
    EXPECT_EQ(std::getenv("PENDRIL_TEST_DROP"), nullptr);
    ASSERT_NE(std::getenv("PENDRIL_TEST_DROP_KEPT"), nullptr);
    EXPECT_STREQ(std::getenv("PENDRIL_TEST_DROP_KEPT"), "2");
    EXPECT_EQ(entries(walked), before);
    EXPECT_EQ(entries(environ).size(), before.size() - 1);

    // Nothing to drop: nothing changes; and the C library's own calls go on working after.
    char** const now = environ;
    dropEnvironmentVariable("PENDRIL_TEST_DROP");
    EXPECT_EQ(environ, now);
    ASSERT_EQ(::setenv("PENDRIL_TEST_DROP", "3", 1), 0);
    EXPECT_STREQ(std::getenv("PENDRIL_TEST_DROP"), "3");
    ::unsetenv("PENDRIL_TEST_DROP");
    ::unsetenv("PENDRIL_TEST_DROP_KEPT");
}
