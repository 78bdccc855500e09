#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// A running application as the desktop reports it, and the two things the program may do to it.
// Its identifiers come from other programs and are untrusted: compare them as text, never turn
// them into a path or a command.
class RunningApp {
public:
    // startTime: when the process started, in the system's own units; with the pid it tells a
    // reused pid apart from the app that held it before.
    RunningApp(qint64 processID, quint64 startTime, std::optional<QString> appID,
               std::optional<QString> displayName)
        : m_processID(processID)
        , m_startTime(startTime)
        , m_appID(std::move(appID))
        , m_displayName(std::move(displayName))
    {
    }
    virtual ~RunningApp() = default;
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // 0 where the desktop does not tell (wlroots compositors).
    qint64 processID() const { return m_processID; }
    quint64 startTime() const { return m_startTime; }
    // The desktop-file id without ".desktop", when one resolves; else what the desktop calls the
    // app when that is plain text: "pid." + the process id, or the compositor's own app id.
    const std::optional<QString>& appID() const { return m_appID; }
    // The app's name for people, when known.
    const std::optional<QString>& displayName() const { return m_displayName; }

    // Whether a hide worked, and when not, why in a few words for the journal.
    using HideDone = std::function<void(bool hidden, const QString& whyNot)>;

    // Asks the desktop to hide the app's windows, then tells `done` (when set) on the main
    // thread whether that worked as far as the desktop says: whether it could be asked, or
    // where it answers (a wlroots compositor), whether it did. `done` may run before this
    // returns; nothing here waits long for the desktop.
    virtual void hide(HideDone done) = 0;
    // Whether the desktop could be asked; never waits for the app's answer.
    virtual bool unhideAndActivate() = 0;

    // One app: the same process, started at the same moment. Where the desktop gives no process,
    // the same app id; without either, only the same object.
    friend bool operator==(const RunningApp& a, const RunningApp& b)
    {
        if (a.m_processID > 0 || b.m_processID > 0) {
            return a.m_processID == b.m_processID && a.m_startTime == b.m_startTime;
        }
        return a.m_appID ? a.m_appID == b.m_appID : &a == &b;
    }

private:
    qint64 m_processID;
    quint64 m_startTime;
    std::optional<QString> m_appID;
    std::optional<QString> m_displayName;
};

using RunningAppPtr = std::shared_ptr<RunningApp>;

// Two optional handles name one app: both none, or both set and equal.
inline bool sameApp(const RunningAppPtr& a, const RunningAppPtr& b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace pendril
