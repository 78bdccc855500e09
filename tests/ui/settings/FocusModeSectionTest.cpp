#include "ui/settings/FocusModeSection.h"

#include "../ServicesModel.h"
#include "support/EventLoop.h"
#include "support/FakeDesktop.h"
#include "support/FakeExecutable.h"
#include "support/TestFiles.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/SymbolLabel.h"
#include "ui/settings/FormCaption.h"
#include "ui/settings/FormDisclosure.h"
#include "ui/settings/ShortcutPicker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace pendril;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

const QString on = QStringLiteral("Quiet On");
const QString off = QStringLiteral("Quiet Off");
const QString readyText =
    QStringLiteral("Ready. Starting a focus session turns on Do Not Disturb.");
const QString chooseText =
    QStringLiteral("Choose the shortcuts that turn Do Not Disturb on and off.");

// The footer as shown (the section's own footer(bool) hides the form's accessor).
QString shownFooter(const FormSection& section)
{
    return section.footer();
}

enum class Tint { orange, green, neither };

// The colour the status symbol is drawn in.
Tint tintOf(QWidget* icon)
{
    const QImage image = icon->grab().toImage();
    int orange = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200) {
                continue;
            }
            if (c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 80) {
                ++orange;
            } else if (c.green() > 150 && c.green() > c.red() + 60 && c.green() > c.blue() + 40) {
                ++green;
            }
        }
    }
    if (orange > 0 && green == 0) {
        return Tint::orange;
    }
    if (green > 0 && orange == 0) {
        return Tint::green;
    }
    return Tint::neither;
}

// The section on the real Do Not Disturb controller, which runs a shortcuts tool written here.
// The tool lists the names the test sets and whatever lies in the user's Shortcuts folder, and
// answers runs as the test says; each call is logged by its command ("list", "run").
class FocusModeSectionTest : public testing::Test {
protected:
    FocusModeSectionTest()
    {
        test::writeScript(path("tool"), QString::fromUtf8(R"sh(d='%1'
printf '%s\n' "$1" >> "$d/log"
if [ "$1" = list ]; then
    cat "$d/listing"; ls "$d/user/Shortcuts" 2>/dev/null
    cat "$d/list-error" >&2; exit "$(cat "$d/list-status")"
fi
cat "$d/run-error" >&2; exit "$(cat "$d/run-status")"
)sh")
                                            .arg(m_dir.path())
                                            .toUtf8());
        setListing({on, off});
        test::put(path("list-error"), "");
        test::put(path("list-status"), "0");
        answerRuns(0, "");
        test::put(path("log"), "");
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void setListing(const QStringList& names)
    {
        test::put(path("listing"),
                  names.isEmpty() ? QByteArray() : (names.join('\n') + '\n').toUtf8());
    }
    void failListing(const QByteArray& error)
    {
        test::put(path("list-status"), "1");
        test::put(path("list-error"), error);
    }
    void answerRuns(int status, const QByteArray& error)
    {
        test::put(path("run-status"), QByteArray::number(status));
        test::put(path("run-error"), error);
    }

    // The model with Do Not Disturb off, so nothing lists until the section asks.
    void start()
    {
        FocusModeController::Setup setup;
        setup.tool = path("tool");
        setup.bundledShortcuts = path("bundled");
        setup.userShortcuts = path("user/Shortcuts");
        setup.listTimeout = setup.runTimeout = patience / 1000.0;
        m_model =
            std::make_unique<test::ServicesModel>(test::ServicesModel::Options{.shortcuts = setup});
        m_desktop = std::make_shared<test::FakeDesktop>();
    }

    AppSettings& settings() { return m_model->model->settings(); }
    FocusModeController& controller() { return *m_model->services->focusMode(); }

    std::unique_ptr<FocusModeSection> makeSection(QWidget* parent = nullptr)
    {
        WindowEnvironment env;
        env.model = m_model->model;
        env.desktop = m_desktop;
        env.shortcutsFolder = path("user/Shortcuts");
        env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return std::make_unique<FocusModeSection>(env, parent);
    }

    int calls(const QString& command) const
    {
        return QString::fromUtf8(test::contents(path("log"))).split('\n').count(command);
    }

    // The listings asked for so far, once all of them have run: runs wait behind listings, so
    // a turn on and off queued now marks the end. Needs Do Not Disturb on with both names.
    int listingsSoFar()
    {
        const int runs = calls(QStringLiteral("run"));
        controller().set(true);
        controller().set(false);
        if (!test::waitUntil([this, runs] { return calls(QStringLiteral("run")) == runs + 2; },
                             patience)) {
            return -1;
        }
        return calls(QStringLiteral("list"));
    }

    bool listed()
    {
        return test::waitUntil([this] { return controller().hasListed(); }, patience);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::ServicesModel> m_model;
    std::shared_ptr<test::FakeDesktop> m_desktop;
};

TEST(FocusModeSection, StatusAndFooterFollowTheProblem)
{
    const auto ready = FocusModeSection::status(std::nullopt);
    EXPECT_EQ(ready.text,
              QStringLiteral("Ready. Starting a focus session turns on Do Not Disturb."));
    const auto problem = FocusModeSection::status(QStringLiteral("Choose the shortcuts."));
    EXPECT_EQ(problem.text, QStringLiteral("Choose the shortcuts."));
    EXPECT_NE(problem.color, ready.color);
    EXPECT_TRUE(
        FocusModeSection::footer(true).contains(QStringLiteral("Add Do Not Disturb Shortcuts")));
    EXPECT_TRUE(FocusModeSection::footer(false).endsWith(
        QStringLiteral("It only turns it off when it turned it on.")));
}

TEST_F(FocusModeSectionTest, ListsOnEachShowingAndEachTurnOnWhileShown)
{
    start();
    settings().setFocusOnShortcut(on);
    settings().setFocusOffShortcut(off);
    // A window that stays up, so the section comes and goes inside it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::unique_ptr<FocusModeSection> section = makeSection(&window);
    layout->addWidget(section.get());

    // Shown with the switch off: it still lists.
    window.show();
    // The first window shown makes the application active, and the controller lists then when
    // the switch is on: here, while it is off.
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([this] { return calls(QStringLiteral("list")) == 1; }, patience));

    settings().setFocusModeEnabled(true);
    EXPECT_EQ(listingsSoFar(), 2) << "off to on while shown";

    settings().setFocusModeEnabled(false);
    section->hide();
    settings().setFocusModeEnabled(true);
    EXPECT_EQ(listingsSoFar(), 2) << "on to off, and off to on while hidden";

    section->show();
    EXPECT_EQ(listingsSoFar(), 3) << "showing again";
    section->hide();
    section->show();
    EXPECT_EQ(listingsSoFar(), 4) << "and again";

    // A section made while the switch is on: the value it starts with is no change, and
    // writing the same value again is none either.
    section.reset();
    section = makeSection(&window);
    layout->addWidget(section.get());
    section->show();
    settings().setFocusModeEnabled(true);
    EXPECT_EQ(listingsSoFar(), 5);
}

TEST_F(FocusModeSectionTest, StatusButtonsAndLastErrorFollowTheController)
{
    const QString gone = QStringLiteral("The shortcut \"Quiet Off\" isn't in Shortcuts any more.");
    const QString goneOn = QStringLiteral("The shortcut \"Quiet On\" isn't in Shortcuts any more.");
    struct Case {
        const char* name;
        QStringList listing;
        // The listing fails with this text.
        QByteArray listFailure;
        // A run of the "on" shortcut fails with this text.
        QByteArray runFailure;
        QString status;
        std::optional<QString> lastError;
    };
    const Case cases[] = {
        {"ready", {on, off}, {}, {}, readyText, std::nullopt},
        {"ready after a failed run",
         {on, off},
         {},
         "Do Not Disturb is stuck.",
         readyText,
         QStringLiteral("Do Not Disturb is stuck.")},
        {"a name missing", {on}, {}, {}, gone, std::nullopt},
        // The failure is kept but not shown: the problem says what to do.
        {"a failed listing",
         {on, off},
         "The tool broke.",
         {},
         goneOn,
         QStringLiteral("The tool broke.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setListing(c.listing);
        if (!c.listFailure.isEmpty()) {
            failListing(c.listFailure);
        }
        answerRuns(c.runFailure.isEmpty() ? 0 : 1, c.runFailure);
        start();
        settings().setFocusModeEnabled(true);
        settings().setFocusOnShortcut(on);
        settings().setFocusOffShortcut(off);
        std::unique_ptr<FocusModeSection> section = makeSection();
        section->show();
        ASSERT_TRUE(listed());
        if (!c.runFailure.isEmpty()) {
            controller().set(true);
            ASSERT_TRUE(
                test::waitUntil([this] { return controller().lastError().has_value(); }, patience));
        }
        ASSERT_EQ(controller().lastError(), c.lastError);

        const bool problem = c.status != readyText;
        EXPECT_EQ(section->statusLabel()->text(), c.status);
        EXPECT_EQ(tintOf(section->statusIcon()), problem ? Tint::orange : Tint::green);
        EXPECT_EQ(section->buttonRow()->isVisibleTo(section.get()), problem);
        const bool errorShown = c.lastError && !problem;
        EXPECT_EQ(section->lastErrorRow()->isVisibleTo(section.get()), errorShown);
        if (errorShown) {
            EXPECT_EQ(section->lastErrorText()->text(), *c.lastError);
        }
        EXPECT_EQ(shownFooter(*section), FocusModeSection::footer(problem));
        EXPECT_EQ(shownFooter(*section).startsWith(
                      QStringLiteral("Pendril switches Do Not Disturb by running two shortcuts")),
                  problem);

        // Off: the switch and the footer alone, whatever the controller holds.
        settings().setFocusModeEnabled(false);
        EXPECT_FALSE(section->statusRow()->isVisibleTo(section.get()));
        EXPECT_FALSE(section->buttonRow()->isVisibleTo(section.get()));
        EXPECT_FALSE(section->lastErrorRow()->isVisibleTo(section.get()));
        EXPECT_FALSE(section->onPicker()->isVisibleTo(section.get()));
        EXPECT_FALSE(section->help()->isVisibleTo(section.get()));
        EXPECT_TRUE(shownFooter(*section).endsWith(
            QStringLiteral("It only turns it off when it turned it on.")));
        section.reset();
        m_model.reset();
        test::put(path("list-status"), "0");
        test::put(path("list-error"), "");
    }
}

TEST_F(FocusModeSectionTest, ASavedNameTheListLacksStaysChosen)
{
    start();
    settings().setFocusModeEnabled(true);
    settings().setFocusOnShortcut(QStringLiteral("Old Name"));
    settings().setFocusOffShortcut(off);
    std::unique_ptr<FocusModeSection> section = makeSection();
    section->show();

    // Before the list arrives: "None" and the saved names, and no problem yet.
    EXPECT_EQ(section->onPicker()->entryNames(),
              (QStringList{QString(), QStringLiteral("Old Name")}));
    EXPECT_EQ(section->offPicker()->entryNames(), (QStringList{QString(), off}));
    EXPECT_EQ(section->statusLabel()->text(), readyText);

    ASSERT_TRUE(listed());
    EXPECT_EQ(section->onPicker()->entryNames(),
              (QStringList{QString(), QStringLiteral("Old Name"), off, on}));
    EXPECT_EQ(section->onPicker()->currentText(), QStringLiteral("Old Name"));
    EXPECT_EQ(section->offPicker()->entryNames(), (QStringList{QString(), off, on}));
    EXPECT_EQ(section->offPicker()->currentText(), off);
    EXPECT_EQ(section->statusLabel()->text(),
              QStringLiteral("The shortcut \"Old Name\" isn't in Shortcuts any more."));
    EXPECT_EQ(settings().focusOnShortcut(), QStringLiteral("Old Name"));

    // "None" stores nothing chosen, which is a problem of its own.
    section->offPicker()->activated(0);
    EXPECT_EQ(settings().focusOffShortcut(), QString());
    EXPECT_EQ(section->statusLabel()->text(), chooseText);
    EXPECT_TRUE(section->buttonRow()->isVisibleTo(section.get()));
}

TEST_F(FocusModeSectionTest, TheButtonsInstallAndListPendrilsOwnShortcuts)
{
    ASSERT_TRUE(QDir().mkpath(path("bundled")));
    for (const QString& name :
         {FocusModeController::bundledOnName, FocusModeController::bundledOffName}) {
        test::writeScript(QDir(path("bundled")).filePath(name), "exit 0\n");
    }
    setListing({});
    start();
    settings().setFocusModeEnabled(true);
    std::unique_ptr<FocusModeSection> section = makeSection();
    section->show();
    ASSERT_TRUE(listed());
    EXPECT_EQ(section->statusLabel()->text(), chooseText);
    ASSERT_TRUE(section->buttonRow()->isVisibleTo(section.get()));

    const QList<QPushButton*> buttons = section->buttonRow()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Add Do Not Disturb Shortcuts"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Refresh"));
    buttons[0]->click();
    EXPECT_TRUE(QFileInfo::exists(path("user/Shortcuts/") + FocusModeController::bundledOnName));
    // The names arrive with the next listing, and fill the empty choices.
    buttons[1]->click();
    ASSERT_TRUE(
        test::waitUntil([this] { return !settings().focusOffShortcut().isEmpty(); }, patience));
    EXPECT_EQ(settings().focusOnShortcut(), FocusModeController::bundledOnName);
    EXPECT_EQ(section->statusLabel()->text(), readyText);
    EXPECT_FALSE(section->buttonRow()->isVisibleTo(section.get()));

    // The help starts closed; its button opens the Shortcuts folder.
    EXPECT_FALSE(section->help()->isExpanded());
    section->openShortcutsButton()->click();
    EXPECT_EQ(m_desktop->opened, QStringList{path("user/Shortcuts")});
}

} // namespace
