// The data section on a real model over temporary folders: the file chooser, the prompts and
// the desktop are fakes the test answers; the files, backups and model are real.

#include "ui/settings/DataSection.h"

#include "app/AppModelHarness.h"
#include "core/text/TextRules.h"
#include "settings/FakePrompter.h"
#include "support/EventLoop.h"
#include "support/FakeDesktop.h"
#include "support/FakeFileChooser.h"
#include "ui/look/PlainText.h"
#include "ui/settings/DataSectionState.h"
#include "ui/settings/FormButton.h"
#include "ui/settings/FormSection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

#include <sys/stat.h>

using namespace pendril;
using namespace pendril::test;

namespace {

// A fixed locale and a UTC calendar, so dates and counts in the expected texts don't depend on the
// machine.
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const Calendar utc(QTimeZone::utc());

// A backup with the given tasks, sessions and export time, written by version 1.4 unless told
// otherwise; the last two arguments are left empty.
PendrilBackup backupOf(QList<TaskItem> tasks, QList<FocusSession> sessions, QDateTime exportedAt,
                       QString version = QStringLiteral("1.4"))
{
    return PendrilBackup(std::move(version), std::move(exportedAt), TaskList(std::move(tasks)),
                         std::move(sessions), std::nullopt, {});
}

// Action texts in menu order, with each separator as ---, so whole menus compare as string lists.
QStringList menuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return texts;
}

// A data section in a form section of its own, on a model whose data folder lies in a fresh
// home that does not exist yet.
struct Section {
    // Owns the temporary root, the data folder path, the clock and the file system whose failures
    // the tests switch on.
    ModelHarness h;
    FakeFileChooser chooser;
    FakePrompter prompter;
    FakeDesktop desktop;
    // Owns the section: DataSection is built with the form as its parent, so resetting form is how
    // tests destroy the section.
    std::unique_ptr<FormSection> form;
    // Points into form; not used after form is reset.
    DataSection* section = nullptr;

    explicit Section(const std::function<void(ModelHarness&)>& before = {})
    {
        // The data folder lies under a home folder inside the root that nothing has created, so
        // the tests can see which actions create folders and with what modes.
        h.data = h.root.path() + QStringLiteral("/home/.local/share/Pendril");
        if (before) {
            // Runs before start, so files it writes, such as backups or a damaged tasks.json, are
            // there when the model loads.
            before(h);
        }
        h.start();
    }

    // A listing still running reads through the harness's files: it ends first.
    ~Section() { QThreadPool::globalInstance()->waitForDone(); }

    AppModel& model() { return *h.model; }

    // A given load function replaces how the section lists backups and is called for each listing;
    // with none, tests wait on entriesLoaded from the section's own listing.
    DataSection& build(std::function<QFuture<DataSection::Entries>()> load = {})
    {
        form = std::make_unique<FormSection>(DataSectionState::header);
        // The services are, in order, the file chooser, prompter, desktop, listing function and
        // locale.
        section = new DataSection(form.get(), model(),
                                  {&chooser, &prompter, &desktop, std::move(load), enUS});
        return *section;
    }

    // Builds the section and waits for its first listing.
    DataSection& buildLoaded()
    {
        build();
        EXPECT_TRUE(loaded());
        return *section;
    }

    // Waits up to ten seconds for the next entriesLoaded; an emission before the spy exists is not
    // counted.
    bool loaded()
    {
        QSignalSpy spy(section, &DataSection::entriesLoaded);
        return spy.wait(10000);
    }

    // Title and message of the open prompt joined by a colon, or an empty string when none is
    // open, so expecting QString() means no alert.
    QString alertText() const
    {
        return prompter.current()
                   ? prompter.current()->title + QStringLiteral(": ") + prompter.current()->message
                   : QString();
    }

    // File names in the Backups folder, sorted by name; empty when the folder doesn't exist.
    QStringList backupNames() const
    {
        return QDir(h.data + QStringLiteral("/Backups")).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST(DataSection, ExportWritesAPrivateFileThatDecodesAndCancelWritesNothing)
{
    Section s;
    s.model().addTask(QStringLiteral("Write & ship"));
    DataSection& section = s.build();

    // nullopt is a cancelled chooser: the request is logged with the suggested name, dated by the
    // harness clock, and nothing is written or reported.
    s.chooser.answer = std::nullopt;
    section.exportButton()->click();
    EXPECT_EQ(s.chooser.requests, QStringList{"save Pendril Backup 2026-03-14.json Export"});
    EXPECT_EQ(s.prompter.current(), nullptr);

    // The target's folder doesn't exist yet; export is expected to create it with mode 0700 and
    // the file with 0600.
    const QString target = s.h.root.path() + QStringLiteral("/new folder/Pendril Backup.json");
    s.chooser.answer = target;
    section.exportButton()->click();
    EXPECT_EQ(s.prompter.current(), nullptr) << s.alertText().toStdString();
    EXPECT_EQ(test::modeOf(target), mode_t(0600));
    EXPECT_EQ(test::modeOf(QFileInfo(target).path()), mode_t(0700));
    // Decodes the written file with the real file system and a clock fixed at the harness's now;
    // exportedAt must match that time.
    const PendrilBackup written =
        PendrilBackup::decodeFile(target, FileSystem::local(), [&s] { return s.h.now; });
    // The file holds the model's tasks, including the one added before the section was built.
    EXPECT_EQ(written.tasks, s.model().tasks());
    EXPECT_EQ(written.exportedAt, s.h.now);

    // Into the backups folder is fine: it is one more file there.
    s.chooser.answer = s.h.data + QStringLiteral("/Backups/mine.json");
    section.exportButton()->click();
    EXPECT_EQ(s.prompter.current(), nullptr) << s.alertText().toStdString();
    EXPECT_TRUE(QFile::exists(*s.chooser.answer));
}

TEST(DataSection, ExportRefusesTheLiveDataFilesHoweverTheyAreReached)
{
    Section s;
    s.model().setSessions({focusSession(s.h.now.addSecs(-3600))});
    const QString sessions = s.h.path(QStringLiteral("sessions.json"));
    // No task was saved yet: "tasks.json" is still the model's name for its tasks.
    const QString tasks = s.h.path(QStringLiteral("tasks.json"));
    ASSERT_FALSE(QFile::exists(tasks));
    const QByteArray before = test::contents(sessions);
    // setSessions has already written sessions.json, whose bytes each case compares against.
    ASSERT_FALSE(before.isEmpty());

    const QString elsewhere = s.h.root.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    const auto at = [&](const char* name) { return elsewhere + QLatin1Char('/') + name; };
    // Ways to reach the live files: a symlink to sessions.json, a symlink to the data folder, a
    // symlink to the not yet existing tasks.json, a dangling symlink to other.json, and below a
    // hard link to sessions.json.
    ASSERT_TRUE(QFile::link(sessions, at("link.json")));
    ASSERT_TRUE(QFile::link(s.h.data, at("data")));
    ASSERT_TRUE(QFile::link(tasks, at("to-tasks.json")));
    ASSERT_TRUE(QFile::link(s.h.data + QStringLiteral("/other.json"), at("dangling.json")));
    ASSERT_EQ(::link(QFile::encodeName(sessions).constData(),
                     QFile::encodeName(at("hard.json")).constData()),
              0);

    DataSection& section = s.build();
    const QString refusal = "Couldn't export your data: Pendril couldn't write the file: Pendril "
                            "keeps your data in that file. Choose another name or folder.";
    // Refused are paths that resolve to the data files, through dot segments, links or the linked
    // folder, including tasks.json that doesn't exist yet; a dangling link to another name and a
    // same-named file in another folder are allowed.
    const struct {
        QString path;
        bool refused;
    } cases[] = {
        {sessions, true},
        {s.h.data + QStringLiteral("/./Backups/../sessions.json"), true},
        {at("link.json"), true},
        {at("hard.json"), true},
        {at("data/sessions.json"), true},
        {at("data/tasks.json"), true},
        {at("to-tasks.json"), true},
        {at("dangling.json"), false},
        {at("sessions.json"), false},
    };
    for (const auto& c : cases) {
        // Clears the open prompts so the alert checked is the one this case raised.
        s.prompter.open.clear();
        s.chooser.answer = c.path;
        section.exportData();
        EXPECT_EQ(s.alertText(), c.refused ? refusal : QString()) << c.path.toStdString();
        // The live sessions file keeps its bytes whether the export was refused or written
        // elsewhere.
        EXPECT_EQ(test::contents(sessions), before) << c.path.toStdString();
    }
    // No case brought tasks.json into being, not even through the link that points at it.
    EXPECT_FALSE(QFile::exists(tasks));
}

TEST(DataSection, ExportWriteFailureShowsItsText)
{
    Section s;
    const QString blocker = s.h.root.path() + QStringLiteral("/plain-file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DataSection& section = s.build();
    // The chosen path runs through a plain file as if it were a folder, so making the folder
    // fails.
    s.chooser.answer = blocker + QStringLiteral("/export.json");
    section.exportData();
    ASSERT_NE(s.prompter.current(), nullptr);
    EXPECT_EQ(s.prompter.current()->title, "Couldn't export your data");
    EXPECT_TRUE(s.prompter.current()->message.startsWith("Pendril couldn't write the file: "))
        << s.alertText().toStdString();
    // The system's words, with no symbol or number.
    EXPECT_TRUE(s.prompter.current()->message.endsWith(
        "couldn't create the folder plain-file: Not a directory"))
        << s.alertText().toStdString();
    // An error alert offers one OK button in the cancel role.
    EXPECT_EQ(s.prompter.current()->choices, (QList<Prompt::Choice>{{"OK", Prompt::Role::cancel}}));
    // OK closes the alert and forgets the problem.
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("OK")));
    EXPECT_EQ(section.problem(), std::nullopt);
}

TEST(DataSection, ChosenFileIsSizeCheckedBeforeItIsOpened)
{
    Section s;
    DataSection& section = s.build();
    const QString folder = s.h.root.path();

    // One byte over: refused from its size alone; a read would fail differently.
    const QString over = folder + QStringLiteral("/over.json");
    QFile big(over);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over maxFileSize, made by resize without writing any data.
    ASSERT_TRUE(big.resize(PendrilBackup::maxFileSize + 1));
    big.close();
    // Reads are set to fail, so if the file were opened the alert would differ; the size text
    // shows that the size alone decided.
    s.h.files.failRead = true;
    s.chooser.answer = over;
    section.chooseFile();
    EXPECT_EQ(s.alertText(), "Couldn't bring back that data: This file is too large to be a "
                             "Pendril backup.");
    EXPECT_EQ(section.pending(), std::nullopt);

    // A pipe is refused at once, never opened (opening one blocks until a writer comes).
    const QString fifo = folder + QStringLiteral("/pipe.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    s.prompter.open.clear();
    s.chooser.answer = fifo;
    section.chooseFile();
    // The pipe is refused as not a backup, with no read attempted.
    EXPECT_EQ(s.alertText(), "Couldn't bring back that data: This file isn't a Pendril backup.");

    // Exactly the limit is read and decoded.
    s.h.files.failRead = false;
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    // resize fills with zero bytes, so at exactly the limit the file is read whole and fails to
    // decode instead of failing the size check.
    ASSERT_TRUE(big.resize(PendrilBackup::maxFileSize));
    big.close();
    s.prompter.open.clear();
    s.chooser.answer = over;
    section.chooseFile();
    EXPECT_EQ(s.alertText(), "Couldn't bring back that data: This file isn't a Pendril backup.");

    // A missing file reports the read's own error, in words.
    s.prompter.open.clear();
    s.chooser.answer = folder + QStringLiteral("/gone.json");
    section.chooseFile();
    EXPECT_EQ(s.alertText(),
              "Couldn't bring back that data: couldn't read gone.json: No such file or directory");
}

TEST(DataSection, ConfirmationCancelReplaceAndMergeReachTheModel)
{
    Section s;
    s.model().addTask(QStringLiteral("Mine"));
    const TaskItem theirs = task(QStringLiteral("Theirs"));
    const FocusSession old = focusSession(s.h.now.addDays(-3));
    // Curly quotes in the file name stay inside the title's own curly quotes.
    const QString file = s.h.root.path() + QStringLiteral("/Their \u201cbackup\u201d.json");
    BackupManager::write(backupOf({theirs}, {old}, s.h.now.addDays(-1)), file, FileSystem::local());
    DataSection& section = s.build();
    s.chooser.answer = file;

    // Cancel: no safety copy, nothing changed, nothing pending.
    section.importButton()->click();
    ASSERT_NE(s.prompter.current(), nullptr);
    EXPECT_EQ(s.prompter.current()->title,
              "Bring back data from \u201cTheir \u201cbackup\u201d.json\u201d?");
    // The chosen file is held as pending while the prompt is open and dropped on Cancel.
    ASSERT_TRUE(section.pending());
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Cancel")));
    EXPECT_EQ(section.pending(), std::nullopt);
    EXPECT_TRUE(s.backupNames().isEmpty());
    EXPECT_EQ(s.model().tasks().items().size(), 1);

    // Merge keeps mine and adds theirs, after a safety copy named for an import.
    section.chooseFile();
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Merge")));
    EXPECT_EQ(s.model().tasks().items().size(), 2);
    ASSERT_EQ(s.backupNames().size(), 1);
    EXPECT_TRUE(s.backupNames()[0].startsWith("before-import-"))
        << s.backupNames()[0].toStdString();
    // The list is loaded again and shows the new copy.
    ASSERT_TRUE(s.loaded());
    EXPECT_EQ(section.entries().size(), 1);

    // Restoring a listed backup replaces, after a safety copy named for a restore.
    s.h.now = s.h.now.addSecs(5);
    section.restore(section.entries()[0]);
    EXPECT_EQ(s.prompter.current()->title, "Bring back data from the before import backup?");
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Replace Current Data")));
    // The before-import copy holds only Mine, so replacing drops Theirs.
    EXPECT_EQ(s.model().tasks().items().size(), 1);
    EXPECT_EQ(s.model().tasks().items()[0].title, "Mine");
    EXPECT_EQ(s.backupNames().filter("before-restore-").size(), 1);
}

TEST(DataSection, FailedSafetyCopyShowsItsTextAndChangesNothing)
{
    Section s;
    s.model().addTask(QStringLiteral("Mine"));
    const QString file = s.h.root.path() + QStringLiteral("/theirs.json");
    BackupManager::write(backupOf({task(QStringLiteral("Theirs"))}, {}, s.h.now), file,
                         FileSystem::local());
    DataSection& section = s.build();
    s.chooser.answer = file;
    section.chooseFile();
    // Writes fail only from here, after the prompt is open, so the safety copy made on the choice
    // is what fails.
    s.h.files.failWrite = true;
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Replace Current Data")));
    EXPECT_EQ(s.alertText(), "Couldn't bring back that data: Pendril couldn't save a copy of your "
                             "current data first, so nothing was changed.");
    // The model keeps its single task, so no part of the import ran.
    EXPECT_EQ(s.model().tasks().items().size(), 1);
    EXPECT_EQ(s.model().tasks().items()[0].title, "Mine");
}

TEST(DataSection, RestoreMenuListsByExportTimeAsKindDateAndSummary)
{
    const QDateTime t0 = modelT0;
    // Export times, newest first: pre-update 1 day back, before-reset 2, the hand-named file 3,
    // daily 4; broken.json can't be decoded and isn't listed.
    Section s([&](ModelHarness& h) {
        // Names and times disagree on the order on purpose.
        h.putBackup(QStringLiteral("daily-2026-03-13.json"),
                    backupOf({task("a")}, {}, t0.addDays(-4)));
        h.putBackup(QStringLiteral("pre-update-1.3-2026-03-01.json"),
                    backupOf({}, {focusSession(t0.addDays(-5))}, t0.addDays(-1)));
        h.putBackup(QStringLiteral("before-reset-2026-03-02-101010.json"),
                    backupOf({task("a"), task("b")}, {}, t0.addDays(-2)));
        h.putBackup(QStringLiteral("zz-by-hand.json"), backupOf({}, {}, t0.addDays(-3)));
        test::put(h.backupPath(QStringLiteral("broken.json")), "{");
    });
    DataSection& section = s.build();
    // Until the first load completes the menu says there is nothing.
    EXPECT_EQ(menuTexts(*section.restoreMenu()),
              (QStringList{"No backups yet", "---", "Show Backups in File Manager"}));
    // The placeholder item is disabled.
    EXPECT_FALSE(section.restoreMenu()->actions()[0]->isEnabled());
    ASSERT_TRUE(s.loaded());
    const QStringList texts = menuTexts(*section.restoreMenu());
    // Four backups, a separator and the folder item make six.
    ASSERT_EQ(texts.size(), 6) << texts.join(u'\n').toStdString();
    const QStringList kinds{"Before update \u00b7 ", "Before reset \u00b7 ", "Backup \u00b7 ",
                            "Daily \u00b7 "};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        EXPECT_TRUE(texts[i].startsWith(kinds[i])) << texts[i].toStdString();
    }
    // The pre-update backup holds no tasks and one session.
    EXPECT_TRUE(texts[0].endsWith(" \u00b7 0 tasks \u00b7 1 session")) << texts[0].toStdString();
    EXPECT_EQ(texts.mid(4), (QStringList{"---", "Show Backups in File Manager"}));

    // Choosing an item asks about that backup.
    section.restoreMenu()->actions()[1]->trigger();
    ASSERT_NE(s.prompter.current(), nullptr);
    EXPECT_EQ(s.prompter.current()->title, "Bring back data from the before reset backup?");
    ASSERT_TRUE(section.pending());
    EXPECT_EQ(section.pending()->reason, BackupManager::SafetyReason::restore);
}

TEST(DataSection, OnlyTheNewestLoadCountsAndNoneOutlivesTheSection)
{
    Section s;
    QList<std::shared_ptr<QPromise<DataSection::Entries>>> loads;
    // Each listing gets a promise that the test finishes by hand, in any order.
    const auto load = [&loads] {
        auto promise = std::make_shared<QPromise<DataSection::Entries>>();
        promise->start();
        loads << promise;
        return promise->future();
    };
    const auto finish = [](QPromise<DataSection::Entries>& promise,
                           const DataSection::Entries& entries) {
        promise.addResult(entries);
        promise.finish();
    };
    const DataSection::Entries older{{"/b/daily-1.json", backupOf({}, {}, modelT0)}};
    const DataSection::Entries newer{{"/b/before-reset-1.json", backupOf({}, {}, modelT0)},
                                     {"/b/daily-1.json", backupOf({}, {}, modelT0)}};

    DataSection& section = s.build(load);
    section.reload();
    // build starts one listing and reload a second.
    ASSERT_EQ(loads.size(), 2);
    QSignalSpy stored(&section, &DataSection::entriesLoaded);
    // The newer listing finishes first and is stored; the older one finishing afterwards must be
    // ignored, leaving a single entriesLoaded.
    finish(*loads[1], newer);
    ASSERT_TRUE(stored.wait(5000));
    finish(*loads[0], older);
    // Runs the loop for 50 ms so that a late result would have time to arrive.
    test::runEventLoop(50);
    EXPECT_EQ(section.entries(), newer);
    EXPECT_EQ(stored.size(), 1);

    // A load that ends after its section is gone reaches nothing.
    section.reload();
    ASSERT_EQ(loads.size(), 3);
    // Deleting the form deletes the section while its third listing is still open; finishing it
    // afterwards must reach nothing.
    s.form.reset();
    finish(*loads[2], older);
    test::runEventLoop(50);
}

TEST(DataSection, ResetKeepsEverythingWhenTheSafetyCopyFails)
{
    Section s;
    s.model().addTask(QStringLiteral("Stay"));
    const QList<FocusSession> history{focusSession(modelT0.addDays(-2)),
                                      focusSession(modelT0.addDays(-1))};
    s.model().setSessions(history);
    DataSection& section = s.buildLoaded();

    // Drawn as the action that destroys data it is.
    const auto* reset = qobject_cast<const FormButton*>(section.resetButton());
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->isDestructive());
    section.resetButton()->click();
    ASSERT_NE(s.prompter.current(), nullptr);
    EXPECT_EQ(s.prompter.current()->title, "Reset all statistics?");
    // Set while the reset prompt is open and cleared once it is answered.
    EXPECT_TRUE(section.resetConfirmationShown());
    // Writes fail from the choice on, so the safety copy taken before the reset fails.
    s.h.files.failWrite = true;
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Reset Statistics")));
    EXPECT_FALSE(section.resetConfirmationShown());
    EXPECT_EQ(s.alertText(), "Couldn't reset statistics: Pendril couldn't save a copy of your "
                             "current data first, so nothing was changed.");
    EXPECT_EQ(s.model().sessions(), history);
    // Both the model and the sessions saved on disk keep the two sessions.
    EXPECT_EQ(s.h.savedSessions(), history);

    // Cancel changes nothing either.
    s.h.files.failWrite = false;
    s.prompter.open.clear();
    section.confirmReset();
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Cancel")));
    EXPECT_EQ(s.model().sessions(), history);
    // Cancel makes no safety copy.
    EXPECT_TRUE(s.backupNames().isEmpty());
}

TEST(DataSection, ResetEmptiesTheHistoryOnlyAndListsItsSafetyCopy)
{
    Section s;
    s.model().addTask(QStringLiteral("Stay"));
    s.model().setCurrentTaskID(s.model().tasks().items()[0].id);
    s.model().settings().setDailyGoalMinutes(90);
    s.model().setSessions({focusSession(modelT0.addDays(-1))});
    // Starts the engine, so the check after the reset shows that a running timer is left running.
    s.model().engine().toggle();
    ASSERT_FALSE(s.model().engine().isIdle());
    const TaskList tasks = s.model().tasks();
    DataSection& section = s.buildLoaded();
    EXPECT_TRUE(section.entries().isEmpty());

    section.confirmReset();
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Reset Statistics")));
    EXPECT_EQ(s.prompter.current(), nullptr) << s.alertText().toStdString();
    // Only history goes: tasks, the current task, the daily goal of 90 minutes and the running
    // engine stay.
    EXPECT_TRUE(s.model().sessions().isEmpty());
    EXPECT_TRUE(s.h.savedSessions().isEmpty());
    EXPECT_EQ(s.model().tasks(), tasks);
    EXPECT_EQ(s.model().currentTaskID(), tasks.items()[0].id);
    EXPECT_EQ(s.model().settings().dailyGoalMinutes(), 90);
    EXPECT_FALSE(s.model().engine().isIdle());

    // The reset's safety copy triggers a new listing, which shows it as the one Before reset
    // entry, holding the old session.
    ASSERT_TRUE(s.loaded());
    ASSERT_EQ(section.entries().size(), 1);
    EXPECT_EQ(section.entries()[0].kind(), "Before reset");
    EXPECT_EQ(section.entries()[0].backup.sessions.size(), 1);
    EXPECT_TRUE(menuTexts(*section.restoreMenu())[0].startsWith("Before reset \u00b7 "));
}

TEST(DataSection, ShowingTheBackupsMakesTheirFoldersPrivateAndShowingTheDataMakesNothing)
{
    Section s;
    DataSection& section = s.build();
    ASSERT_FALSE(QFileInfo::exists(s.h.data));

    // Revealing the data folder passes its path to the desktop without creating it.
    section.showDataButton()->click();
    EXPECT_EQ(s.desktop.revealed, QStringList{s.h.data});
    EXPECT_FALSE(QFileInfo::exists(s.h.data));

    const QString backups = s.h.data + QStringLiteral("/Backups");
    const QList<QAction*> actions = section.restoreMenu()->actions();
    // The menu's last action reveals the Backups folder, which is created first, with mode 0700 on
    // it and on each folder above it up to the home inside the root.
    actions.last()->trigger();
    EXPECT_EQ(s.desktop.revealed, (QStringList{s.h.data, backups}));
    for (const QString& folder : {s.h.root.path() + QStringLiteral("/home"), s.h.data, backups}) {
        EXPECT_EQ(test::modeOf(folder), mode_t(0700)) << folder.toStdString();
    }

    // A folder that can't be made is shown anyway.
    QDir(backups).removeRecursively();
    // With folder making set to fail, the Backups folder is still passed to the desktop.
    s.h.files.failMakeFolder = true;
    section.showBackupsFolder();
    EXPECT_EQ(s.desktop.revealed.size(), 3);
}

TEST(DataSection, SaveProblemAndRecoveryNoticeShowWhileTheyAreSet)
{
    // A damaged tasks.json is in place before the model starts, so the model starts with a
    // recovery notice.
    Section s([](ModelHarness& h) {
        QDir().mkpath(h.data);
        test::put(h.path(QStringLiteral("tasks.json")), "damaged");
    });
    ASSERT_TRUE(s.model().recoveryNotice());
    DataSection& section = s.build();
    // The form is shown so isVisible reflects each row's own state.
    s.form->show();
    EXPECT_FALSE(section.saveErrorRow()->isVisible());
    // Only a label with words takes the focus (its text is copied with the keys).
    EXPECT_EQ(section.saveErrorLabel()->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(section.recoveryRow()->isVisible());
    EXPECT_EQ(section.recoveryLabel()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(section.recoveryLabel()->text(), *s.model().recoveryNotice());
    EXPECT_EQ(section.recoveryLabel()->textFormat(), Qt::PlainText);

    s.h.files.failWrite = true;
    // With writes failing, adding a task sets the model's save error, and its row appears.
    s.model().addTask(QStringLiteral("<b>not bold</b>"));
    ASSERT_TRUE(s.model().saveError());
    EXPECT_TRUE(section.saveErrorRow()->isVisible());
    EXPECT_EQ(section.saveErrorLabel()->text(), *s.model().saveError());
    // The save problem comes first.
    EXPECT_LT(section.saveErrorRow()->y(), section.recoveryRow()->y());

    // A system that says a great deal shows as one caption of it.
    s.h.files.writeDetail = QStringLiteral(" ") + QString(100'000, u'x') + QStringLiteral("\nmore");
    s.model().addTask(QStringLiteral("long"));
    ASSERT_TRUE(s.model().saveError());
    EXPECT_EQ(section.saveErrorLabel()->text(), PlainText::forCaption(*s.model().saveError()));
    // U+200B characters are left out of the count; the rest comes to captionLength plus one.
    EXPECT_EQ(TextRules::characterCount(section.saveErrorLabel()->text().remove(QChar(0x200B))),
              TextRules::captionLength + 1);
    // The shortened caption must not make the form wide.
    EXPECT_LT(section.saveErrorLabel()->minimumSizeHint().width(), 300);

    s.h.files.failWrite = false;
    s.model().addTask(QStringLiteral("fine"));
    EXPECT_EQ(s.model().saveError(), std::nullopt);
    EXPECT_FALSE(section.saveErrorRow()->isVisible());

    // A successful import clears the notice.
    const QString file = s.h.root.path() + QStringLiteral("/theirs.json");
    BackupManager::write(backupOf({}, {}, s.h.now), file, FileSystem::local());
    s.chooser.answer = file;
    section.chooseFile();
    // Merging a backup with no tasks or sessions still counts as a successful import.
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Merge")));
    EXPECT_FALSE(section.recoveryRow()->isVisible());

    // A daily backup that fails shows like a failed save, until a later one is written.
    EXPECT_FALSE(section.backupErrorRow()->isVisible());
    // Only writes to the daily backup named for the harness date fail.
    s.h.files.failWritesTo = QStringList{QStringLiteral("daily-2026-03-14.json")};
    s.model().backUpDaily();
    ASSERT_TRUE(s.model().backupError());
    EXPECT_TRUE(section.backupErrorRow()->isVisible());
    EXPECT_EQ(section.backupErrorLabel()->text(), PlainText::forCaption(*s.model().backupError()));
    EXPECT_EQ(section.backupErrorLabel()->textFormat(), Qt::PlainText);
    s.h.files.failWritesTo.clear();
    // Writes work again; advancing the scheduler by 60 lets a later daily backup be written, which
    // clears the error.
    s.h.scheduler->advance(60);
    EXPECT_EQ(s.model().backupError(), std::nullopt);
    EXPECT_FALSE(section.backupErrorRow()->isVisible());
}

TEST(DataSection, PromptsOfAGoneSectionAnswerNothing)
{
    Section s;
    s.model().setSessions({focusSession(modelT0.addDays(-1))});
    DataSection& section = s.build();
    // The reset prompt is left open while the form and section are deleted; answering it
    // afterwards must touch neither sessions nor backups.
    section.confirmReset();
    s.form.reset();
    EXPECT_TRUE(s.prompter.choose(QStringLiteral("Reset Statistics")));
    EXPECT_EQ(s.model().sessions().size(), 1);
    EXPECT_TRUE(s.backupNames().isEmpty());
}

// The section's texts, on a fixed zone and locale.

TEST(DataSectionState, DescribeSummarisesWhenAndWhatTheHistorySpans)
{
    // Every description ends with this text about Replace and Merge.
    const QString closing =
        "Replace uses the backup's tasks, history and settings. Merge adds its tasks and history "
        "to yours and keeps your settings. Either way, a copy of your current data is kept first.";
    const QDateTime saved(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC);
    FocusSession breakSession = focusSession(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    // The third case holds two focus sessions and this short break; the summary counts 2 sessions.
    breakSession.phase = Phase::shortBreak;
    const struct {
        PendrilBackup backup;
        QString expected;
    } cases[] = {
        {backupOf({task("a"), task("b")}, {}, saved),
         "2 tasks \u00b7 0 sessions, saved Mar 7, 2026 9:30 AM by Pendril 1.4. " + closing},
        {backupOf({task("a")}, {focusSession(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC))},
                  saved, "2.0 (beta)"),
         "1 task \u00b7 1 session, saved Mar 7, 2026 9:30 AM by Pendril 2.0 (beta). History from "
         "Jan 5, 2026 to Jan 5, 2026. " +
             closing},
        {backupOf({},
                  {focusSession(QDateTime(QDate(2026, 3, 1), QTime(23, 0), Qt::UTC)),
                   focusSession(QDateTime(QDate(2026, 2, 3), QTime(1, 0), Qt::UTC)), breakSession},
                  saved),
         "0 tasks \u00b7 2 sessions, saved Mar 7, 2026 9:30 AM by Pendril 1.4. History from "
         "Feb 3, 2026 to Mar 2, 2026. " +
             closing},
    };
    for (const auto& c : cases) {
        // With no sessions there is no History sentence; a version string such as 2.0 (beta) is
        // printed as given.
        EXPECT_EQ(DataSectionState::describe(c.backup, enUS, utc), c.expected);
    }
}

TEST(DataSectionState, SourcesTitlesAndMenuItems)
{
    EXPECT_EQ(DataSectionState::confirmationTitle(
                  DataSectionState::fileSource("/x/Pendril Backup 2026-03-07.json")),
              "Bring back data from \u201cPendril Backup 2026-03-07.json\u201d?");
    EXPECT_EQ(DataSectionState::confirmationTitle(DataSectionState::backupSource("Daily")),
              "Bring back data from the daily backup?");
    EXPECT_EQ(DataSectionState::backupSource("Before update"), "the before update backup");
    // The export's name takes the local date.
    const QDateTime lateUtc(QDate(2026, 3, 14), QTime(23, 30), Qt::UTC);
    // 23:30 UTC is still March 14 in UTC but 05:00 on March 15 in Kolkata, at UTC+5:30.
    EXPECT_EQ(DataSectionState::exportFileName(lateUtc, utc), "Pendril Backup 2026-03-14.json");
    EXPECT_EQ(DataSectionState::exportFileName(lateUtc, Calendar(QTimeZone("Asia/Kolkata"))),
              "Pendril Backup 2026-03-15.json");

    // No entries give one placeholder item with no path.
    EXPECT_EQ(DataSectionState::restoreItems({}, enUS, utc),
              (QList<DataSectionState::RestoreItem>{{"No backups yet", {}}}));
    const DataSection::Entries entries{
        {"/b/pre-update-1.3-2026-03-01.json",
         backupOf({task("a")}, {}, QDateTime(QDate(2026, 3, 1), QTime(18, 5), Qt::UTC))}};
    // The kind comes from the file name's pre-update prefix, and the path is kept with the item.
    EXPECT_EQ(DataSectionState::restoreItems(entries, enUS, utc),
              (QList<DataSectionState::RestoreItem>{
                  {"Before update \u00b7 Mar 1, 2026 6:05 PM \u00b7 1 task \u00b7 0 sessions",
                   "/b/pre-update-1.3-2026-03-01.json"}}));
}
