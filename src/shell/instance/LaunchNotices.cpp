/*
 * Builds the prompts a launch shows when something blocks the start, and shows them before the
 * main window exists. Each static builder returns a title, a text and its choices, and the choice
 * that leaves is always last with the cancel role. ask applies the program's look and icon, hands
 * the prompt to the Prompter, and waits in a local event loop until the callback records a choice.
 * raise brings every visible message box to the front.
 */
#include "LaunchNotices.h"

#include "shell/windows/AppWindowIcon.h"
#include "ui/look/LookStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pendril {

namespace {

// Wraps the text in curly quotes: the host desk is shown as “desk”.
QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The leaving choice always has the cancel role. Its title is Quit beside another choice and OK
// when it is the only one.
Prompt::Choice leave(const QString& title = QStringLiteral("Quit"))
{
    return {title, Prompt::Role::cancel};
}

} // namespace

LaunchNotices::LaunchNotices(Prompter& prompter, QObject* parent)
    : QObject(parent)
    , m_prompter(prompter)
{
}

Prompt LaunchNotices::holderNotAnswering(const SingleInstance::Holder& holder,
                                         const QString& dataFolder)
{
    const std::optional<LockOwner>& owner = holder.owner;
    // Without an owner there is no host to name, so a holder elsewhere falls through to the texts
    // below.
    if (holder.elsewhere && owner) {
        return {QStringLiteral("Pendril is running on another computer"),
                QStringLiteral("Pendril on ") + quoted(owner->hostName) +
                    QStringLiteral(" is using the same data folder (") + dataFolder +
                    QStringLiteral("). Quit it there, then open Pendril here again."),
                {leave(QStringLiteral("OK"))}};
    }
    // Empty when the file named no process; pid 4321 gives " (process 4321)".
    const QString process =
        owner ? QStringLiteral(" (process ") + QString::number(owner->pid) + QLatin1Char(')')
              : QString();
    // Needs the owner because the kill -CONT command needs its pid.
    if (holder.stopped && owner) {
        const QString pid = QString::number(owner->pid);
        return {QStringLiteral("Pendril is already running, but it is stopped"),
                QStringLiteral("The Pendril that is running") + process +
                    QStringLiteral(" was stopped and can't open until it is continued. Continue "
                                   "it (in a terminal: kill -CONT ") +
                    pid +
                    QStringLiteral(") or end it in a system monitor, then open Pendril again."),
                {leave(QStringLiteral("OK"))}};
    }
    return {QStringLiteral("Pendril is already running, but it doesn't answer"),
            QStringLiteral("The Pendril that is running") + process +
                QStringLiteral(" didn't answer: it may be busy or stuck. Try again in a moment; if "
                               "it still doesn't answer, end it in a system monitor and open "
                               "Pendril again."),
            {leave(QStringLiteral("OK"))}};
}

Prompt LaunchNotices::foreignLock(const LockOwner& owner, const QString& dataFolder)
{
    const QString host = quoted(owner.hostName);
    // Start Anyway is at index 0 to match startChoice, and Quit comes last.
    return {QStringLiteral("Pendril may be running on another computer"),
            QStringLiteral("The data folder (") + dataFolder +
                QStringLiteral(") was last used by Pendril on ") + host +
                QStringLiteral(", which didn't quit there. If the folder is shared with that "
                               "computer, two Pendrils would overwrite each other's changes: quit "
                               "Pendril on ") +
                host +
                QStringLiteral(" first. If it isn't running there (the folder was copied or "
                               "restored from it), start anyway."),
            {{QStringLiteral("Start Anyway"), Prompt::Role::normal}, leave()}};
}

Prompt LaunchNotices::noLock(const QString& failure)
{
    return {QStringLiteral("Pendril can't start"),
            QStringLiteral("Pendril couldn't make sure that no other Pendril is running, as it "
                           "found no place for its lock: ") +
                failure +
                QStringLiteral(". Make sure these folders are yours and can be written, then open "
                               "Pendril again."),
            {leave(QStringLiteral("OK"))}};
}

Prompt LaunchNotices::withoutDataLock(const QString& problem)
{
    // Same order as above: Start Without Saving at startChoice, then Quit.
    return {QStringLiteral("Pendril can't lock its data folder"),
            QStringLiteral("Pendril couldn't lock its data folder: ") + problem +
                QStringLiteral(". Another Pendril, started over ssh or as another session, could "
                               "be writing there, so in this run Pendril won't save your tasks "
                               "and history. Fix the folder and open Pendril again, or start "
                               "without saving."),
            {{QStringLiteral("Start Without Saving"), Prompt::Role::normal}, leave()}};
}

qsizetype LaunchNotices::ask(const Prompt& prompt)
{
    // Shown before the program sets up its look: the prompt takes it now.
    LookStyle::apply();
    useAppWindowIcon();
    QEventLoop loop;
    std::optional<qsizetype> chosen;
    // If the Prompter calls back before returning, chosen is already set; the check below then
    // skips a loop that no one would ever quit.
    m_prompter.ask(nullptr, prompt, [&loop, &chosen](qsizetype choice) {
        chosen = choice;
        loop.quit();
    });
    if (!chosen) {
        loop.exec();
    }
    // When no choice was recorded, the prompt's dismissal choice is returned.
    return chosen.value_or(prompt.dismissal());
}

void LaunchNotices::raise()
{
    // The prompt has no parent window, so it is found among the top-level widgets: every visible
    // QMessageBox is raised and activated.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
}

} // namespace pendril
