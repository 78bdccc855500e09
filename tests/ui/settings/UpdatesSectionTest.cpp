/*
 * Checks the updates section of the settings against an Updater built by WindowFixture, with and
 * without an update backend. Without one, the version row shows while the switch and Check Now
 * stay disabled. With a FakeUpdaterBackend, the controls follow the fake's state and clicks reach
 * the fake.
 */
#include "ui/settings/UpdatesSection.h"

#include "../window/WindowFixture.h"
#include "support/FakeUpdaterBackend.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace pendril;

namespace {

// True only for a label with exactly this text that has not been hidden itself. isHidden does not
// look at the parents.
bool showsText(const QWidget& widget, const QString& text)
{
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text() == text && !label->isHidden()) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(UpdatesSection, WithoutAControllerEverythingButTheVersionIsOff)
{
    // Two runs: one with a short version, and one with none, where the row shows an en dash after
    // the name.
    for (const auto& [version, row] :
         {std::pair{std::optional<QString>(QStringLiteral("1.4.0")),
                    QStringLiteral("Pendril 1.4.0")},
          std::pair{std::optional<QString>(), QStringLiteral("Pendril \u2013")}}) {
        SCOPED_TRACE(row.toStdString());
        test::WindowFixture f;
        f.bundle.shortVersion = version;
        UpdatesSection section(f.start().updater());
        section.show();
        EXPECT_FALSE(section.automaticSwitch()->isEnabled());
        EXPECT_FALSE(section.automaticSwitch()->isChecked());
        EXPECT_FALSE(section.checkNowButton()->isEnabled());
        EXPECT_TRUE(showsText(section, row));
        EXPECT_EQ(section.footer(), QStringLiteral("This build doesn't check for updates."));
    }
}

TEST(UpdatesSection, WithAControllerTheControlsFollowTheFramework)
{
    test::WindowFixture f;
    test::FakeUpdaterBackend* backend = nullptr;
    f.bundle.updateSigningKey = QStringLiteral("key");
    // The factory keeps a raw pointer to the fake before handing ownership to the updater, so the
    // test can drive the fake afterwards.
    f.makeUpdaterBackend = [&backend](Updater&) {
        auto fake = std::make_unique<test::FakeUpdaterBackend>();
        backend = fake.get();
        return fake;
    };
    UpdatesSection section(f.start().updater());
    section.show();
    // A non-null pointer proves the factory ran, which needs the signing key set above.
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(section.automaticSwitch()->isEnabled());
    EXPECT_TRUE(section.automaticSwitch()->isChecked()) << "the framework's stored preference";
    EXPECT_TRUE(section.footer().startsWith(QStringLiteral("Once a day Pendril fetches")));

    // "Check Now" follows whether a check can start, live.
    EXPECT_TRUE(section.checkNowButton()->isEnabled());
    backend->canCheck = false;
    // Calling the fake's observer makes the section read canCheck again.
    backend->observer();
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
    backend->canCheck = true;
    backend->observer();
    ASSERT_TRUE(section.checkNowButton()->isEnabled());
    QTest::mouseClick(section.checkNowButton(), Qt::LeftButton);
    EXPECT_EQ(backend->checks, 1);

    // The click lands on the centre of the track, the part of the switch that toggles.
    QTest::mouseClick(section.automaticSwitch(), Qt::LeftButton, {},
                      section.automaticSwitch()->trackRect().center());
    const qsizetype writes = backend->automaticWrites.size();
    // At least one write must have happened, and the last one must turn automatic checks off.
    ASSERT_GE(writes, 1);
    EXPECT_FALSE(backend->automaticWrites.last());
    EXPECT_FALSE(backend->automatic);
    EXPECT_FALSE(section.automaticSwitch()->isChecked());
}
