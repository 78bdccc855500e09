#include "platform/linux/atspi/AtspiBrowserQuery.h"

#include "platform/linux/apps/InstalledAppMatcher.h"
#include "platform/linux/processes/ProcessFacts.h"
#include "platform/linux/work/CpuDeadline.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// Numbers of the protocol's enumerations.
constexpr int stateActive = 1;
constexpr int stateShowing = 25;
constexpr int roleDocumentWeb = 95;
constexpr int matchAll = 1;
constexpr int matchAny = 2;
constexpr uint sortCanonical = 1;

// One object of a tree: the bus name that serves it and its path.
struct Reference {
    QString service;
    QString path;
};

// A reply's "a(so)", none when it holds more than `most`. An empty bus name stands for the
// one that answered.
std::optional<QList<Reference>> references(const QDBusMessage& reply, qsizetype most)
{
    QList<Reference> found;
    qsizetype read = 0;
    bool tooMany = false;
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        // Null references count too: they are read all the same.
        if (read++ >= most) {
            tooMany = true;
            break;
        }
        Reference reference;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> reference.service >> path;
        argument.endStructure();
        reference.path = path.path();
        if (reference.service.isEmpty()) {
            reference.service = reply.service();
        }
        if (reference.path != nullPath) {
            found << reference;
        }
    }
    argument.endArray();
    if (tooMany) {
        return std::nullopt;
    }
    return found;
}

// The text a reply's "v" holds, when it holds text.
std::optional<QString> text(const QDBusMessage& reply)
{
    const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return value.toString();
}

// A reply's "a{ss}".
QMap<QString, QString> texts(const QDBusMessage& reply)
{
    return qdbus_cast<QMap<QString, QString>>(reply.arguments().value(0));
}

QDBusMessage accessibleCall(const Reference& object, const QString& method)
{
    return QDBusMessage::createMethodCall(object.service, object.path, accessibleInterface, method);
}

QDBusMessage propertyCall(const Reference& object, const QString& interface,
                          const QString& property)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        object.service, object.path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interface << property;
    return get;
}

// What each engine's bridge calls its toolkit.
QString toolkitOf(BrowserQuery::Engine engine)
{
    return engine == BrowserQuery::Engine::gecko ? QStringLiteral("Gecko")
                                                 : QStringLiteral("Chromium");
}

// Whether the process runs the browser's own program: its executable, or the app its systemd
// scope was started for, is the browser's app id.
bool runsTheBrowser(qint64 processID, const QString& appID)
{
    QStringList names = InstalledAppMatcher::idsOfProcess(processID);
    names << ProcessFacts::executableName(processID);
    return names.contains(appID, Qt::CaseInsensitive);
}

// Whether an application's name is the browser's: its app id, or a run of whole words of its
// name for people ("Firefox" in "Firefox ESR", "Chromium" in "Chromium Web Browser").
bool namesTheBrowser(const QString& name, const BrowserQuery::Browser& browser)
{
    const QString folded = name.simplified().toCaseFolded();
    if (folded.isEmpty()) {
        return false;
    }
    if (folded == browser.appID.toCaseFolded()) {
        return true;
    }
    const QString words = u' ' + browser.displayName.simplified().toCaseFolded() + u' ';
    return words.contains(u' ' + folded + u' ');
}

// A set of numbers as the protocol's bit words: bit n of word n / 32.
QList<int> bits(int number, qsizetype words)
{
    QList<int> set(words, 0);
    set[number / 32] = static_cast<int>(1u << (number % 32));
    return set;
}

// Showing web documents. The role is matched with "any": some versions of the toolkit bridge
// compare "all" against the toolkit's own role numbers and then find nothing.
QDBusArgument showingDocuments()
{
    QDBusArgument rule;
    rule.beginStructure();
    rule << bits(stateShowing, 2) << matchAll;
    rule << QMap<QString, QString>() << matchAll;
    rule << bits(roleDocumentWeb, 4) << matchAny;
    rule << QStringList() << matchAll;
    rule << false;
    rule.endStructure();
    return rule;
}

} // namespace

// The calls of one query: each with its own timeout, none after the deadline or a cancel, and
// only an answer of the expected type counts.
class AtspiBrowserQuery::Calls {
public:
    Calls(double deadline, double callTimeout, const std::atomic<bool>& cancel,
          const CpuDeadline& cpu)
        : m_deadline(static_cast<qint64>(std::llround(std::max(deadline, 0.0) * 1000)),
                     Qt::PreciseTimer)
        , m_callTimeout(static_cast<qint64>(std::llround(std::max(callTimeout, 0.0) * 1000)))
        , m_cancel(cancel)
        , m_cpu(cpu)
    {
    }

    // The reply, when one came in time with the signature given.
    std::optional<QDBusMessage> call(const QDBusConnection& bus, const QDBusMessage& message,
                                     const QString& signature)
    {
        const qint64 left = m_deadline.remainingTime();
        if (m_cancel || left <= 0) {
            m_unanswered = true;
            return std::nullopt;
        }
        if (m_cpu.expired()) {
            m_overBudget = true;
            return std::nullopt;
        }
        const QDBusMessage reply =
            bus.call(message, QDBus::Block, static_cast<int>(std::min(left, m_callTimeout)));
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature) {
            m_unanswered = false;
            return reply;
        }
        const QString error = reply.errorName();
        m_unanswered = reply.type() != QDBusMessage::ErrorMessage ||
                       error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.TimedOut") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
        // A wrong type is an answer, just a useless one.
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_unanswered = false;
        }
        return std::nullopt;
    }

    // Whether the last call failed for want of an answer (timeout, deadline, cancel) rather
    // than with one (an error, a wrong type).
    bool unanswered() const { return m_unanswered; }
    // Whether the query has cost all it may: every call from then on fails.
    bool overBudget() const { return m_overBudget; }
    // Why a query ends after a call failed, where an answer would end it with `answered`.
    Error failure(Error answered) const
    {
        if (m_overBudget) {
            return Error::absurd;
        }
        return m_unanswered ? Error::other : answered;
    }

private:
    QDeadlineTimer m_deadline;
    qint64 m_callTimeout;
    const std::atomic<bool>& m_cancel;
    const CpuDeadline& m_cpu;
    bool m_unanswered = false;
    bool m_overBudget = false;
};

const QMap<QString, BrowserQuery::Engine>& AtspiBrowserQuery::supportedBrowsers()
{
    static const QMap<QString, Engine> browsers{
        {QStringLiteral("firefox"), Engine::gecko},
        {QStringLiteral("firefox-esr"), Engine::gecko},
        {QStringLiteral("chromium"), Engine::chromium},
        {QStringLiteral("google-chrome"), Engine::chromium},
        {QStringLiteral("google-chrome-beta"), Engine::chromium},
        {QStringLiteral("google-chrome-unstable"), Engine::chromium},
        {QStringLiteral("brave-browser"), Engine::chromium},
        {QStringLiteral("vivaldi-stable"), Engine::chromium},
        {QStringLiteral("microsoft-edge"), Engine::chromium},
        {QStringLiteral("opera"), Engine::chromium},
    };
    return browsers;
}

AtspiBrowserQuery::AtspiBrowserQuery()
    : m_connectionName(QStringLiteral("pendril-accessibility-") +
                       QString::number(reinterpret_cast<quintptr>(this), 16))
{
}

AtspiBrowserQuery::AtspiBrowserQuery(const QDBusConnection& sessionBus, Timing timing)
    : AtspiBrowserQuery(sessionBus, timing, Limits(), CpuClock::thread())
{
}

AtspiBrowserQuery::AtspiBrowserQuery(const QDBusConnection& sessionBus, Timing timing,
                                     Limits limits, const CpuClock& cpu)
    : m_session(sessionBus)
    , m_timing(timing)
    , m_limits(limits)
    , m_cpu(&cpu)
    , m_connectionName(QStringLiteral("pendril-accessibility-") +
                       QString::number(reinterpret_cast<quintptr>(this), 16))
{
}

AtspiBrowserQuery::~AtspiBrowserQuery()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

BrowserQuery::Answer AtspiBrowserQuery::ask(const Browser& browser, double deadline,
                                            const std::atomic<bool>& cancel)
{
    const CpuDeadline cost(m_limits.cpu, nullptr, *m_cpu);
    Calls calls(deadline, m_timing.callTimeout, cancel, cost);
    // An error from the bus's own service means there is no accessibility bus to ask.
    const auto refusedOrOther = [&calls] { return calls.failure(Error::notAllowed); };
    if (!m_session) {
        m_session = QDBusConnection::sessionBus();
    }
    if (!m_session->isConnected()) {
        return Error::notAllowed;
    }

    // Read without starting the bus's service: only the user's yes switches anything on.
    QDBusMessage status = QDBusMessage::createMethodCall(
        busService, busPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    status << QStringLiteral("org.a11y.Status");
    status.setAutoStartService(false);
    const auto switches = calls.call(*m_session, status, QStringLiteral("a{sv}"));
    if (!switches) {
        return refusedOrOther();
    }
    const auto flags = qdbus_cast<QVariantMap>(switches->arguments().value(0));
    if (!flags.value(QStringLiteral("IsEnabled")).toBool() &&
        !flags.value(QStringLiteral("ScreenReaderEnabled")).toBool()) {
        return Error::notAllowed;
    }

    QDBusMessage where = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                        QStringLiteral("GetAddress"));
    where.setAutoStartService(false);
    const auto address = calls.call(*m_session, where, QStringLiteral("s"));
    if (!address) {
        return refusedOrOther();
    }
    const QDBusConnection bus = accessibilityBus(address->arguments().value(0).toString());
    if (!bus.isConnected()) {
        return Error::notAllowed;
    }

    const std::variant<QString, Error> application = this->application(calls, bus, browser);
    if (const Error* error = std::get_if<Error>(&application)) {
        return *error;
    }
    const Reference root{std::get<QString>(application), rootPath};

    const auto children = calls.call(bus, accessibleCall(root, QStringLiteral("GetChildren")),
                                     QStringLiteral("a(so)"));
    if (!children) {
        return calls.failure(Error::other);
    }
    const std::optional<QList<Reference>> all = references(*children, m_limits.windows);
    if (!all) {
        return Error::absurd;
    }
    QList<Reference> windows;
    for (const Reference& window : *all) {
        if (browser.engine == Engine::chromium) {
            // Chromium builds a window's tree once a client asks for the window's attributes;
            // its pop-up bubbles are windows of a class of their own.
            const auto attributes =
                calls.call(bus, accessibleCall(window, QStringLiteral("GetAttributes")),
                           QStringLiteral("a{ss}"));
            if (!attributes) {
                return calls.failure(Error::other);
            }
            if (texts(*attributes).value(QStringLiteral("class")) !=
                QLatin1String("BrowserRootView")) {
                continue;
            }
        }
        windows << window;
    }
    if (windows.isEmpty()) {
        return std::optional<QString>();
    }

    std::optional<Reference> front;
    for (const Reference& window : windows) {
        const auto state = calls.call(bus, accessibleCall(window, QStringLiteral("GetState")),
                                      QStringLiteral("au"));
        if (!state) {
            return calls.failure(Error::other);
        }
        const auto words = qdbus_cast<QList<uint>>(state->arguments().value(0));
        if (!words.isEmpty() && (words.first() & (1u << stateActive)) != 0) {
            front = window;
            break;
        }
    }
    // A browser may mark no window active (Chromium marks the one where a tab last took the
    // focus): one window is still the one in front, of several none can be told.
    if (!front && windows.size() == 1) {
        front = windows.first();
    }
    if (!front) {
        return Error::other;
    }

    // The front tab's document comes first: frames within it come after it, and the other tabs
    // are not showing. Sorted otherwise, or without descending, the bridge finds nothing.
    QDBusMessage match = QDBusMessage::createMethodCall(front->service, front->path,
                                                        QStringLiteral("org.a11y.atspi.Collection"),
                                                        QStringLiteral("GetMatches"));
    match << QVariant::fromValue(showingDocuments()) << QVariant::fromValue(sortCanonical)
          << QVariant::fromValue(1) << QVariant::fromValue(true);
    const auto documents = calls.call(bus, match, QStringLiteral("a(so)"));
    if (!documents) {
        return calls.failure(Error::other);
    }
    // One was asked for.
    const std::optional<QList<Reference>> found = references(*documents, 1);
    if (!found) {
        return Error::absurd;
    }
    if (found->isEmpty()) {
        return std::optional<QString>();
    }
    const auto attributes =
        calls.call(bus,
                   QDBusMessage::createMethodCall(found->first().service, found->first().path,
                                                  QStringLiteral("org.a11y.atspi.Document"),
                                                  QStringLiteral("GetAttributes")),
                   QStringLiteral("a{ss}"));
    if (!attributes) {
        return calls.failure(Error::other);
    }
    const QString page = texts(*attributes)
                             .value(browser.engine == Engine::gecko ? QStringLiteral("DocURL")
                                                                    : QStringLiteral("URI"));
    if (page.size() > m_limits.address || cost.expired()) {
        return Error::absurd;
    }
    return page.isEmpty() ? std::optional<QString>() : std::optional<QString>(page);
}

QDBusConnection AtspiBrowserQuery::accessibilityBus(const QString& address)
{
    if (address == m_address) {
        const QDBusConnection known(m_connectionName);
        if (known.isConnected()) {
            return known;
        }
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_address = address;
    m_knownBrowser.clear();
    m_knownProcess = 0;
    m_knownName.clear();
    return QDBusConnection::connectToBus(address, m_connectionName);
}

std::variant<QString, BrowserQuery::Error>
AtspiBrowserQuery::application(Calls& calls, const QDBusConnection& bus, const Browser& browser)
{
    const auto processOf = [&](const QString& name) -> std::optional<qint64> {
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        ask << name;
        const auto reply = calls.call(bus, ask, QStringLiteral("u"));
        if (!reply) {
            return std::nullopt;
        }
        return reply->arguments().value(0).toUInt();
    };

    const bool known = browser.processID > 0 ? m_knownProcess == browser.processID
                                             : m_knownBrowser == browser.appID;
    if (!m_knownName.isEmpty() && known) {
        if (processOf(m_knownName) == m_knownProcess) {
            return m_knownName;
        }
        if (calls.unanswered() || calls.overBudget()) {
            return calls.failure(Error::other);
        }
    }
    m_knownBrowser.clear();
    m_knownProcess = 0;
    m_knownName.clear();

    const auto applications =
        calls.call(bus, accessibleCall({registryService, rootPath}, QStringLiteral("GetChildren")),
                   QStringLiteral("a(so)"));
    if (!applications) {
        return calls.failure(Error::notAllowed);
    }
    const std::optional<QList<Reference>> listed = references(*applications, m_limits.applications);
    if (!listed) {
        return Error::absurd;
    }
    // Each application's process; a wlroots compositor names none for the browser, which is
    // then told by what the process runs.
    QList<Listed> others;
    for (const Reference& application : *listed) {
        const std::optional<qint64> process = processOf(application.service);
        // An application that left meanwhile is skipped; the deadline is not.
        if (!process) {
            if (calls.unanswered() || calls.overBudget()) {
                return calls.failure(Error::other);
            }
            continue;
        }
        const bool found = browser.processID > 0 ? *process == browser.processID
                                                 : runsTheBrowser(*process, browser.appID);
        if (found) {
            m_knownBrowser = browser.appID;
            m_knownProcess = *process;
            m_knownName = application.service;
            return application.service;
        }
        others << Listed{application.service, *process};
    }
    if (browser.processID > 0) {
        // Not on the bus: it started before the bus was switched on, or hides from it.
        return Error::notAllowed;
    }
    return applicationOf(calls, bus, browser, others);
}

std::variant<QString, BrowserQuery::Error>
AtspiBrowserQuery::applicationOf(Calls& calls, const QDBusConnection& bus, const Browser& browser,
                                 const QList<Listed>& applications)
{
    const QString toolkit = toolkitOf(browser.engine);
    for (const Listed& application : applications) {
        const Reference root{application.name, rootPath};
        const auto kit = calls.call(bus,
                                    propertyCall(root, QStringLiteral("org.a11y.atspi.Application"),
                                                 QStringLiteral("ToolkitName")),
                                    QStringLiteral("v"));
        if (!kit) {
            if (calls.unanswered() || calls.overBudget()) {
                return calls.failure(Error::other);
            }
            continue;
        }
        if (text(*kit) != toolkit) {
            continue;
        }
        const auto name =
            calls.call(bus, propertyCall(root, accessibleInterface, QStringLiteral("Name")),
                       QStringLiteral("v"));
        if (!name) {
            if (calls.unanswered() || calls.overBudget()) {
                return calls.failure(Error::other);
            }
            continue;
        }
        if (namesTheBrowser(text(*name).value_or(QString()), browser)) {
            m_knownBrowser = browser.appID;
            m_knownProcess = application.processID;
            m_knownName = application.name;
            return application.name;
        }
    }
    return Error::notAllowed;
}

} // namespace pendril
