#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

namespace {

// The views' sizes and pixels are checked against text drawn in one font, so every face they
// ask for, and any family the machine may prefer, comes from the tests' own font set-up
// whatever fonts are installed (a desktop with Noto Sans or Cantarell as its sans-serif).
TEST(Fonts, EveryFaceTheViewsAskForComesFromTheTestsOwnFont)
{
    QFont monospace;
    monospace.setFamily(QStringLiteral("monospace"));
    QFont noto(QStringLiteral("Noto Sans"));
    noto.setPixelSize(13);
    QFont cantarell(QStringLiteral("Cantarell"));
    cantarell.setPixelSize(13);
    const struct {
        const char* name;
        QFont font;
        const char* family;
    } cases[] = {
        {"the application's", QGuiApplication::font(), "DejaVu Sans"},
        {"callout", pendril::Fonts::callout(), "DejaVu Sans"},
        {"section label", pendril::Fonts::sectionLabel(), "DejaVu Sans"},
        {"bold", pendril::Fonts::system(17, QFont::Bold), "DejaVu Sans"},
        {"monospace", monospace, "DejaVu Sans Mono"},
        {"Noto Sans", noto, "DejaVu Sans"},
        {"Cantarell", cantarell, "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QFontInfo(c.font).family(), QString::fromUtf8(c.family)) << c.name;
    }
}

} // namespace
