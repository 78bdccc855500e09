/*
 * Switches the desktop's Do Not Disturb by running the shortcuts chosen in the settings through a
 * process runner. It also keeps the listed shortcuts, the last error and the current problem for
 * the views. Runs and listings are posted to a worker queue, and their results come back to the
 * main thread through queued calls. There setShortcuts, setHasListed, setLastError and
 * recheckProblem store them and signal changes. m_isOn holds what was last asked for, so set runs
 * a shortcut only when the wanted state changes. On quit the "off" shortcut runs and is waited for
 * a bounded time, on a thread of its own when the worker is busy.
 */
#include "focus/FocusModeController.h"

#include "core/text/TextRules.h"
#include "settings/AppSettings.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSemaphore>

#include <algorithm>
#include <memory>

namespace pendril {

namespace {

const QString missingBundledText =
    QStringLiteral("Pendril's shortcuts are missing from the app. Try reinstalling it.");
const QString chooseShortcutsText =
    QStringLiteral("Choose the shortcuts that turn Do Not Disturb on and off.");
const QString chooseInSettingsText = QStringLiteral("Choose the shortcuts in Settings › Focus.");

// The servers the program's own shortcut scripts switch, by the names they give themselves; the
// scripts hold the same list.
const QStringList switchableServers{QStringLiteral("Plasma"), QStringLiteral("gnome-shell"),
                                    QStringLiteral("Xfce Notify Daemon"), QStringLiteral("dunst"),
                                    QStringLiteral("mako")};
const QString noServerText = QStringLiteral(
    "No notification server is running, so Pendril's shortcuts have nothing to switch.");

} // namespace

FocusModeController::FocusModeController(AppSettings& settings, Setup setup, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_setup(std::move(setup))
    , m_runner(m_setup.tool, m_setup.timing)
{
    // A change to whether the mode is on, or to either shortcut, rechecks the problem shown.
    for (auto signal : {&AppSettings::focusModeEnabledChanged, &AppSettings::focusOnShortcutChanged,
                        &AppSettings::focusOffShortcutChanged}) {
        connect(&m_settings, signal, this, &FocusModeController::recheckProblem);
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this,
                &FocusModeController::turnOffBeforeQuitting);
        // The state signal belongs to the GUI application; looked up by name so the model
        // layer needs no GUI library, and absent under a plain core application.
        if (app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >=
            0) {
            connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                    SLOT(onApplicationStateChanged(Qt::ApplicationState)));
        }
    }
    // Computed before any listing, so only problems the settings alone show, such as no shortcut
    // chosen, can appear yet.
    m_problem = problem();
    if (m_settings.focusModeEnabled()) {
        refreshShortcuts();
    }
}

FocusModeController::~FocusModeController()
{
    // The worker is stopped and the quit thread joined here, since worker tasks capture this
    // object.
    m_worker.stop();
    if (m_quitRun.joinable()) {
        m_quitRun.join();
    }
}

std::optional<QString> FocusModeController::problem() const
{
    // Checked in order: mode off, a shortcut not chosen, not listed yet, a shortcut not in the
    // list, then the server for the bundled ones; the first found is the problem.
    if (!m_settings.focusModeEnabled()) {
        return std::nullopt;
    }
    const QString& on = m_settings.focusOnShortcut();
    const QString& off = m_settings.focusOffShortcut();
    if (on.isEmpty() || off.isEmpty()) {
        return chooseShortcutsText;
    }
    // Before the first listing a chosen name cannot be checked, so no problem is claimed.
    if (!m_hasListed) {
        return std::nullopt;
    }
    for (const QString& name : {on, off}) {
        if (!m_shortcuts.contains(name)) {
            return QStringLiteral("The shortcut \"") + name +
                   QStringLiteral("\" isn't in Shortcuts any more.");
        }
    }
    // Either bundled shortcut being chosen makes the server matter, since those scripts switch
    // only the servers listed above.
    if (on == bundledOnName || off == bundledOffName) {
        return serverProblem();
    }
    return std::nullopt;
}

std::optional<QString> FocusModeController::serverProblem() const
{
    // Nothing is claimed until the server was asked, which only a listing made with the mode on
    // does.
    if (!m_serverAsked) {
        return std::nullopt;
    }
    if (!m_serverName) {
        return noServerText;
    }
    if (switchableServers.contains(*m_serverName)) {
        return std::nullopt;
    }
    // The name is the server's own: shown as plain text, one short line of it.
    const QString shown = TextRules::caption(*m_serverName).left(60);
    return QStringLiteral("Pendril's shortcuts can't switch the notification server \"") + shown +
           QStringLiteral("\"; they switch Plasma, GNOME, Xfce, dunst and mako.");
}

void FocusModeController::set(bool on)
{
    // With the mode off, on counts as off; set(true) after the mode was turned off while on runs
    // the off shortcut.
    const bool wanted = on && m_settings.focusModeEnabled();
    // A repeated request for the same state runs nothing.
    if (wanted == m_isOn) {
        return;
    }
    const QString name = wanted ? m_settings.focusOnShortcut() : m_settings.focusOffShortcut();
    if (!name.isEmpty()) {
        // Recorded before anything runs: a failed "on" still gets its "off" later.
        m_isOn = wanted;
        run(name);
    } else if (wanted) {
        setLastError(problem().value_or(chooseInSettingsText));
    } else {
        m_isOn = false;
    }
}

void FocusModeController::run(const QString& name)
{
    // The runner and timeout are captured by value, so the task reads no member on the worker
    // thread; the result is applied on the main thread.
    m_worker.post([this, runner = m_runner, name,
                   timeout = m_setup.runTimeout](const std::atomic<bool>& cancelled) {
        const RunResult result =
            execute(runner, {QStringLiteral("run"), name}, timeout, &cancelled);
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                const auto* failure = std::get_if<Failure>(&result);
                // A successful run clears an earlier error; its output is not used.
                setLastError(failure ? std::optional(failure->message) : std::nullopt);
            },
            Qt::QueuedConnection);
    });
}

void FocusModeController::refreshShortcuts()
{
    // The server is asked only for those who want Do Not Disturb: the bus may start one to
    // answer.
    const auto askServer = m_settings.focusModeEnabled() ? m_setup.notificationServer
                                                         : decltype(m_setup.notificationServer){};
    m_worker.post([this, runner = m_runner, timeout = m_setup.listTimeout,
                   askServer](const std::atomic<bool>& cancelled) {
        const Listing listing = list(runner, timeout, &cancelled);
        // A cancelled listing does not ask the server, and the previous server answer is kept.
        const bool asked = askServer && !cancelled;
        const std::optional<QString> server = asked ? askServer() : std::nullopt;
        QMetaObject::invokeMethod(
            this,
            [this, listing, asked, server] {
                // The server answer is stored before the list, so every recheck below sees it.
                if (asked) {
                    m_serverAsked = true;
                    m_serverName = server;
                }
                setShortcuts(listing.names);
                setHasListed(true);
                // A failed listing gives an empty list, so a chosen shortcut is also reported as
                // missing.
                if (listing.failure) {
                    setLastError(listing.failure);
                }
                recheckProblem();
                // Runs last, so bundled names are picked from the new list.
                pickBundledShortcuts();
            },
            Qt::QueuedConnection);
    });
}

void FocusModeController::pickBundledShortcuts()
{
    // Only empty choices are filled; a shortcut the user chose is never replaced.
    if (m_settings.focusOnShortcut().isEmpty() && m_shortcuts.contains(bundledOnName)) {
        m_settings.setFocusOnShortcut(bundledOnName);
    }
    if (m_settings.focusOffShortcut().isEmpty() && m_shortcuts.contains(bundledOffName)) {
        m_settings.setFocusOffShortcut(bundledOffName);
    }
    // The last error is cleared only when no problem remains.
    if (!problem()) {
        setLastError(std::nullopt);
    }
}

void FocusModeController::installBundledShortcuts()
{
    const FileSystem& files = *m_setup.fileSystem;
    for (const QString& name : {bundledOnName, bundledOffName}) {
        // An empty bundled folder counts as missing instead of resolving the name against the
        // current directory.
        const QString source = m_setup.bundledShortcuts.isEmpty()
                                   ? QString()
                                   : QDir(m_setup.bundledShortcuts).filePath(name);
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            setLastError(missingBundledText);
            return;
        }
        const QString target = QDir(m_setup.userShortcuts).filePath(name);
        // QFileInfo::exists follows links, so the link test also keeps a link that points nowhere.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // The user may have edited it.
            continue;
        }
        // A failure stops at that file; a copy made earlier in the loop stays.
        try {
            files.makeFolder(m_setup.userShortcuts);
            files.copy(source, target);
        } catch (const FileError& error) {
            setLastError(QStringLiteral("Couldn't copy Pendril's shortcuts: ") + error.message());
            return;
        }
        // Owner-only read, write and execute, so the copy can run as a script.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The scripts are in place at once (no other program has to take them in first), so read
    // the list now: the two are then picked where none is chosen.
    refreshShortcuts();
}

void FocusModeController::turnOffBeforeQuitting()
{
    const QString off = m_settings.focusOffShortcut();
    // Nothing to undo unless the last request was on.
    if (!m_isOn || !m_settings.focusModeEnabled() || off.isEmpty()) {
        return;
    }
    m_isOn = false;
    const QStringList arguments{QStringLiteral("run"), off};
    const double timeout = m_setup.quitRunTimeout;
    // quitWait in seconds becomes milliseconds, so 1.5 gives 1500.
    const int wait = static_cast<int>(m_setup.quitWait * 1000);

    // Shared with the task, so a task that ends after the wait gave up still releases a live
    // semaphore.
    auto done = std::make_shared<QSemaphore>();
    m_worker.post([runner = m_runner, arguments, timeout, done](const std::atomic<bool>& cancel) {
        execute(runner, arguments, timeout, &cancel);
        done->release();
    });
    // The off finished in time on the worker.
    if (done->tryAcquire(1, wait)) {
        return;
    }

    // The worker is still busy (say with a long "on" run): stop what runs there first, so no
    // "on" can land after the "off", then run the "off" on a thread of its own.
    m_worker.stop();
    if (m_quitRun.joinable()) {
        m_quitRun.join();
    }
    auto again = std::make_shared<QSemaphore>();
    // No cancel flag is passed, so nothing the stopped worker does can cut this run short.
    m_quitRun = std::thread([runner = m_runner, arguments, timeout, again] {
        execute(runner, arguments, timeout);
        again->release();
    });
    // Waits at most quitWait again; the thread is joined in the destructor, not here.
    again->tryAcquire(1, wait);
}

void FocusModeController::applicationBecameActive()
{
    if (m_settings.focusModeEnabled()) {
        refreshShortcuts();
    }
}

void FocusModeController::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        applicationBecameActive();
    }
}

FocusModeController::RunResult FocusModeController::execute(const ProcessRunner& runner,
                                                            const QStringList& arguments,
                                                            double timeout,
                                                            const std::atomic<bool>* cancel)
{
    const ProcessResult result = runner.run(arguments, timeout, cancel);
    // A launch failure and a timeout give their own messages; only an exit goes on to the status.
    switch (result.outcome) {
    case ProcessResult::Outcome::launchFailed:
        return Failure{QStringLiteral("Couldn't run Shortcuts: ") + result.launchError};
    case ProcessResult::Outcome::timedOut:
        return Failure{QStringLiteral("Shortcuts took too long to answer.")};
    case ProcessResult::Outcome::exited:
        break;
    }
    // Status 0 gives the standard output, read as UTF-8.
    if (result.exitStatus == 0) {
        return QString::fromUtf8(result.standardOutput);
    }
    // Otherwise the trimmed error output is the message, and the status number when that is empty.
    const QString error = QString::fromUtf8(result.standardError).trimmed();
    if (!error.isEmpty()) {
        return Failure{error};
    }
    return Failure{
        QStringLiteral("The shortcut didn't finish (status %1).").arg(result.exitStatus)};
}

FocusModeController::Listing FocusModeController::list(const ProcessRunner& runner, double timeout,
                                                       const std::atomic<bool>* cancel)
{
    const RunResult result = execute(runner, {QStringLiteral("list")}, timeout, cancel);
    if (const auto* failure = std::get_if<Failure>(&result)) {
        // A failed listing gives no names and the failure's message.
        return Listing{{}, failure->message};
    }
    return Listing{parseListing(std::get<QString>(result)), std::nullopt};
}

QStringList FocusModeController::parseListing(const QString& output, const QLocale& locale)
{
    // Every kind of line break ends a line; a CR LF pair leaves an empty line between them, which
    // is dropped below.
    const auto isBreak = [](QChar c) {
        switch (c.unicode()) {
        case 0x0a: // line feed
        case 0x0b: // vertical tab
        case 0x0c: // form feed
        case 0x0d: // carriage return
        case 0x85: // next line
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    };
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };

    QStringList names;
    qsizetype start = 0;
    // Runs one past the end so the last line is taken even with no break after it.
    for (qsizetype i = 0; i <= output.size(); ++i) {
        if (i < output.size() && !isBreak(output[i])) {
            continue;
        }
        qsizetype from = start;
        qsizetype to = i;
        // Only spaces and tabs are trimmed: "  Focus On \r\n" gives "Focus On".
        while (from < to && isBlank(output[from])) {
            ++from;
        }
        while (to > from && isBlank(output[to - 1])) {
            --to;
        }
        // Blank lines give no name; duplicate names are kept.
        if (to > from) {
            names << output.mid(from, to - from);
        }
        start = i + 1;
    }

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted case-insensitively in the locale's order; stable_sort keeps names that compare equal,
    // such as "dnd" and "DND", in listing order.
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

void FocusModeController::setShortcuts(const QStringList& names)
{
    // Signals and rechecks only on a change.
    if (names != m_shortcuts) {
        m_shortcuts = names;
        emit shortcutsChanged();
        recheckProblem();
    }
}

void FocusModeController::setHasListed(bool listed)
{
    if (listed != m_hasListed) {
        m_hasListed = listed;
        emit hasListedChanged();
        recheckProblem();
    }
}

void FocusModeController::setLastError(const std::optional<QString>& error)
{
    // A shortcut may say megabytes on its error output; the views show one caption of it.
    const std::optional<QString> shown =
        error ? std::optional(TextRules::caption(*error)) : std::nullopt;
    if (shown != m_lastError) {
        m_lastError = shown;
        emit lastErrorChanged();
    }
}

void FocusModeController::recheckProblem()
{
    const std::optional<QString> now = problem();
    if (now != m_problem) {
        m_problem = now;
        emit problemChanged();
    }
}

} // namespace pendril
