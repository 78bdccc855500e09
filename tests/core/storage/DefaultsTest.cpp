/*
 * Checks that MemoryDefaults::text gives a value only when a text was stored under the key,
 * including an empty text. An integer, a list or no value at all gives nothing.
 */
#include "core/storage/Defaults.h"

#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(Defaults, ATextIsReadOnlyFromAStoredText)
{
    const struct {
        const char* what;
        std::optional<DefaultsValue> stored;
        std::optional<QString> text;
    } cases[] = {
        {"a text", DefaultsValue(QStringLiteral("42")), QStringLiteral("42")},
        {"an empty text", DefaultsValue(QString()), QString()},
        {"an integer", DefaultsValue(qint64(42)), std::nullopt},
        {"a list", DefaultsValue(QStringList{QStringLiteral("42")}), std::nullopt},
        {"nothing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name. A fresh MemoryDefaults per case keeps one case's
        // value from reaching the next.
        SCOPED_TRACE(c.what);
        test::MemoryDefaults defaults;
        if (c.stored) {
            defaults.setValue(QStringLiteral("lastRunBuild"), *c.stored);
        }
        EXPECT_EQ(defaults.text(QStringLiteral("lastRunBuild")), c.text);
    }
}
