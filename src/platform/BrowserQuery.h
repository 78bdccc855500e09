#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <optional>
#include <variant>

namespace pendril {

// Asks a running browser for the address of the page in its front tab. One query blocks its
// thread (never the main thread) for at most its deadline; queries run one at a time.
class BrowserQuery {
public:
    // How a browser lays out what it tells: each engine names the parts differently.
    enum class Engine {
        gecko,
        chromium,
    };

    // The browser in front. Where the desktop names no process (0: a wlroots compositor), it is
    // found by its app id and its name for people.
    struct Browser {
        QString appID;
        qint64 processID = 0;
        Engine engine = Engine::gecko;
        QString displayName = {};
    };

    enum class Error {
        notAllowed, // the browser can't be asked until the user allows it
        other,      // no answer in time, or an answer that makes no sense
        absurd,     // answers no real browser gives (too long, too many, too costly to read)
    };

    // The front tab's address (none: no page is in front), or why there is no answer.
    using Answer = std::variant<std::optional<QString>, Error>;

    virtual ~BrowserQuery() = default;

    // Gives up with `other` at the deadline (seconds from now) or as soon as `cancel` is set.
    virtual Answer ask(const Browser& browser, double deadline,
                       const std::atomic<bool>& cancel) = 0;

protected:
    BrowserQuery() = default;
    BrowserQuery(const BrowserQuery&) = default;
    BrowserQuery& operator=(const BrowserQuery&) = default;
};

} // namespace pendril
