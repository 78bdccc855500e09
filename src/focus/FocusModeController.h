#pragma once

#include "core/base/SerialQueue.h"
#include "core/storage/FileSystem.h"
#include "platform/ProcessRunner.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <variant>

namespace pendril {

class AppSettings;

// Switches Do Not Disturb by running the user's two shortcuts through the shortcuts tool, lists
// the user's shortcuts, fills in the program's own two when none is chosen, explains what is
// missing, and turns Do Not Disturb off at quit. It only ever turns off what it turned on.
// Runs and listings execute one at a time on the controller's own thread, in the order asked.
class FocusModeController : public QObject {
    Q_OBJECT

public:
    static inline const QString bundledOnName = QStringLiteral("Pendril Focus On");
    static inline const QString bundledOffName = QStringLiteral("Pendril Focus Off");

    // Where the controller finds its tool and shortcuts, and how long it waits.
    struct Setup {
        QString tool;
        // The folder holding the program's own two shortcut scripts.
        QString bundledShortcuts;
        // The user's Shortcuts folder, where the program's scripts are installed.
        QString userShortcuts;
        const FileSystem* fileSystem = &FileSystem::local();
        double runTimeout = 20;
        double listTimeout = 10;
        double quitRunTimeout = 3;
        double quitWait = 3.5;
        ProcessRunner::Timing timing;
        // Which notification server runs, by the name it gives itself; none when none answers.
        // Asked on the controller's thread with each listing while Do Not Disturb is on, since
        // the program's own shortcuts switch only the servers they know. Unset, nothing is asked.
        std::function<std::optional<QString>()> notificationServer;
    };

    // One failed run, in words for the user.
    struct Failure {
        QString message;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    // Standard output, or why the run failed.
    using RunResult = std::variant<QString, Failure>;

    struct Listing {
        QStringList names;
        std::optional<QString> failure;
        friend bool operator==(const Listing&, const Listing&) = default;
    };

    // `settings` must outlive the controller. Lists the shortcuts at once when Do Not Disturb
    // is on, and again whenever the application becomes active.
    FocusModeController(AppSettings& settings, Setup setup, QObject* parent = nullptr);
    ~FocusModeController() override;

    const QStringList& shortcuts() const { return m_shortcuts; }
    bool hasListed() const { return m_hasListed; }
    // The last failure's text as a caption shows it: its first line, cut (TextRules::caption).
    const std::optional<QString>& lastError() const { return m_lastError; }
    // What keeps Do Not Disturb from working, for the views; none when nothing is known amiss.
    std::optional<QString> problem() const;
    // Whether the controller asked for Do Not Disturb on and not yet for off.
    bool isOn() const { return m_isOn; }

    // Whether the timer wants Do Not Disturb now.
    void set(bool on);
    void refreshShortcuts();
    // Copies the program's two scripts into the user's Shortcuts folder, never over a file of
    // the same name, then reads the list again.
    void installBundledShortcuts();

    // The quit path: runs the off shortcut when this controller turned Do Not Disturb on,
    // blocking for a few seconds at most. Connected to the application's quit.
    void turnOffBeforeQuitting();
    // Re-lists the shortcuts when Do Not Disturb is on.
    void applicationBecameActive();

    // One run of the tool, on the calling thread (never the main thread).
    static RunResult execute(const ProcessRunner& runner, const QStringList& arguments,
                             double timeout, const std::atomic<bool>* cancel = nullptr);
    // The listing: the tool's "list" run, its output split into names and sorted.
    static Listing list(const ProcessRunner& runner, double timeout,
                        const std::atomic<bool>* cancel = nullptr);
    // Splits the tool's listing at every line break, trims spaces and tabs, drops blank names
    // and sorts them case-insensitively under the locale, keeping the tool's order among equals.
    static QStringList parseListing(const QString& output, const QLocale& locale = QLocale());

signals:
    void shortcutsChanged();
    void hasListedChanged();
    void lastErrorChanged();
    void problemChanged();

private slots:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    void run(const QString& name);
    void pickBundledShortcuts();
    void setShortcuts(const QStringList& names);
    void setHasListed(bool listed);
    void setLastError(const std::optional<QString>& error);
    // Why the program's own shortcuts can't switch the running server; none when they can or
    // when nothing is known.
    std::optional<QString> serverProblem() const;
    // Announces a change of problem() once its inputs may have changed.
    void recheckProblem();

    AppSettings& m_settings;
    Setup m_setup;
    ProcessRunner m_runner;
    QStringList m_shortcuts;
    bool m_hasListed = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_problem;
    bool m_isOn = false;
    // The notification server's answer with the last listing: whether one was asked, and the
    // name it gave (none when no server answered).
    bool m_serverAsked = false;
    std::optional<QString> m_serverName;
    // The second off run at quit, when the worker was still busy.
    std::thread m_quitRun;
    // Last, so it stops before anything its jobs report back to goes away.
    SerialQueue m_worker{"pendril.shortcuts", SerialQueue::StopPolicy::dropPending};
};

} // namespace pendril
