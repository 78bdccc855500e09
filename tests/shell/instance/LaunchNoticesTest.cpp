/*
 * Checks that LaunchNotices turns each start-up lock problem into a prompt with a title, a message
 * and choices, and that asking shows that prompt as a message box and returns the index of the
 * chosen button. The first test compares each built prompt with the expected text and checks that
 * closing without a choice picks the last choice. The second test queues its button presses with
 * zero-delay timers before calling ask. Those timers can only fire while ask is still waiting, so
 * a test that hangs means ask never ran an event loop.
 */
#include "shell/instance/LaunchNotices.h"

#include "LockOwners.h"
#include "support/EventLoop.h"
#include "ui/look/LookStyle.h"
#include "ui/settings/MessageBoxPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace pendril;

namespace {

// Only quoted in the messages; no test reads or writes this folder.
const QString dataFolder = QStringLiteral("/home/ann/.local/share/Pendril");
// Both leave choices carry the cancel role, so Escape or closing the window maps to them.
const Prompt::Choice ok{QStringLiteral("OK"), Prompt::Role::cancel};
const Prompt::Choice quit{QStringLiteral("Quit"), Prompt::Role::cancel};

// The message box on screen, once it is there.
QMessageBox* shownBox()
{
    // Returns the first visible message box, or null while none is shown yet, so callers poll it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

TEST(LaunchNotices, EachProblemIsSaidInWordsWithWhatToDo)
{
    // A copy of the other machine's owner with pid 1234, so the messages must print "process 1234"
    // and "kill -CONT 1234". The host name is kept, but it only appears in the messages about
    // another computer.
    const LockOwner here = [] {
        LockOwner owner = test::anotherMachine();
        owner.pid = 1234;
        return owner;
    }();
    // In the holder triples below, the second flag picks the "another computer" wording and the
    // third picks "stopped", as the expected texts show.
    const struct {
        const char* what;
        Prompt prompt;
        Prompt expected;
    } cases[] = {
        {"a holder that doesn't answer",
         LaunchNotices::holderNotAnswering({here, false, false}, dataFolder),
         {QStringLiteral("Pendril is already running, but it doesn't answer"),
          QStringLiteral("The Pendril that is running (process 1234) didn't answer: it may be "
                         "busy or stuck. Try again in a moment; if it still doesn't answer, end "
                         "it in a system monitor and open Pendril again."),
          {ok}}},
        {"a holder whose lock file says nothing",
         LaunchNotices::holderNotAnswering({std::nullopt, false, false}, dataFolder),
         {QStringLiteral("Pendril is already running, but it doesn't answer"),
          QStringLiteral("The Pendril that is running didn't answer: it may be busy or stuck. Try "
                         "again in a moment; if it still doesn't answer, end it in a system "
                         "monitor and open Pendril again."),
          {ok}}},
        {"a stopped holder",
         LaunchNotices::holderNotAnswering({here, false, true}, dataFolder),
         {QStringLiteral("Pendril is already running, but it is stopped"),
          QStringLiteral("The Pendril that is running (process 1234) was stopped and can't open "
                         "until it is continued. Continue it (in a terminal: kill -CONT 1234) or "
                         "end it in a system monitor, then open Pendril again."),
          {ok}}},
        {"a holder on another machine",
         LaunchNotices::holderNotAnswering({test::anotherMachine(), true, false}, dataFolder),
         {QStringLiteral("Pendril is running on another computer"),
          QStringLiteral("Pendril on “laptop-at-home” is using the same data folder "
                         "(/home/ann/.local/share/Pendril). Quit it there, then open Pendril "
                         "here again."),
          {ok}}},
        {"a lock left by another machine",
         LaunchNotices::foreignLock(test::anotherMachine(), dataFolder),
         {QStringLiteral("Pendril may be running on another computer"),
          QStringLiteral(
              "The data folder (/home/ann/.local/share/Pendril) was last used by "
              "Pendril on “laptop-at-home”, which didn't quit there. If the folder is shared "
              "with that computer, two Pendrils would overwrite each other's changes: "
              "quit Pendril on “laptop-at-home” first. If it isn't running there (the folder "
              "was copied or restored from it), start anyway."),
          {{QStringLiteral("Start Anyway"), Prompt::Role::normal}, quit}}},
        {"no lock anywhere",
         LaunchNotices::noLock(QStringLiteral("runtime folder: no folder is set; data folder: no "
                                              "folder is set")),
         {QStringLiteral("Pendril can't start"),
          QStringLiteral("Pendril couldn't make sure that no other Pendril is running, as it "
                         "found no place for its lock: runtime folder: no folder is set; data "
                         "folder: no folder is set. Make sure these folders are yours and can be "
                         "written, then open Pendril again."),
          {ok}}},
        {"no data folder lock",
         LaunchNotices::withoutDataLock(QStringLiteral("/d/.instance: Read-only file system")),
         {QStringLiteral("Pendril can't lock its data folder"),
          QStringLiteral("Pendril couldn't lock its data folder: /d/.instance: Read-only file "
                         "system. Another Pendril, started over ssh or as another session, could "
                         "be writing there, so in this run Pendril won't save your tasks and "
                         "history. Fix the folder and open Pendril again, or start without "
                         "saving."),
          {{QStringLiteral("Start Without Saving"), Prompt::Role::normal}, quit}}},
    };
    for (const auto& c : cases) {
        // Names the failing case in gtest output, since all cases share one loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.prompt.title, c.expected.title);
        EXPECT_EQ(c.prompt.message, c.expected.message);
        EXPECT_EQ(c.prompt.choices, c.expected.choices);
        // Whatever closes the prompt without a choice leaves.
        EXPECT_EQ(c.prompt.dismissal(), c.prompt.choices.size() - 1);
    }
}

TEST(LaunchNotices, AskShowsThePromptInTheProgramsLookAndWaitsForTheChoice)
{
    MessageBoxPrompter prompter;
    // The notices show their prompts through this prompter, which makes real QMessageBox windows.
    LaunchNotices notices(prompter);
    const Prompt prompt = LaunchNotices::foreignLock(test::anotherMachine(), dataFolder);

    // The choice to start, by its button.
    bool looked = false;
    // Fires only once ask, called below, is running the event loop. The box may appear after that,
    // hence the waitUntil.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::waitUntil([] { return shownBox() != nullptr; }));
        QMessageBox* box = shownBox();
        // Read while the box is up and checked after ask returns, because a failed EXPECT inside
        // the callback would not stop ask.
        looked = LookStyle::isApplied();
        EXPECT_EQ(box->text(), prompt.title);
        // Another launch meanwhile brings it forward; it stays up.
        notices.raise();
        for (QAbstractButton* button : box->buttons()) {
            // "Start Anyway" is choice 0 of foreignLock, which should equal startChoice.
            if (button->text() == QStringLiteral("Start Anyway")) {
                button->click();
            }
        }
    });
    EXPECT_EQ(notices.ask(prompt), LaunchNotices::startChoice);
    EXPECT_TRUE(looked);

    // Escape leaves.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::waitUntil([] { return shownBox() != nullptr; }));
        // Escape closes the box without a choice, so ask returns the dismissal index. With the two
        // choices Start Anyway and Quit, that is 1.
        QTest::keyClick(shownBox(), Qt::Key_Escape);
    });
    EXPECT_EQ(notices.ask(prompt), 1);
}
