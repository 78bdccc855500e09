#include "PortalFileChooser.h"

#include "core/base/Log.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace pendril {

namespace {

// One rule of a portal filter: kind 0 is a glob pattern, 1 a MIME type.
struct FilterRule {
    uint kind = 0;
    QString pattern;
};

// A portal filter: its name and its rules, a(us).
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

} // namespace
} // namespace pendril

Q_DECLARE_METATYPE(pendril::FilterRule)
Q_DECLARE_METATYPE(pendril::Filter)

namespace pendril {

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

constexpr qsizetype maxEarlySignals = 8;

const Filter jsonFilter{QStringLiteral("JSON"),
                        {{0, QStringLiteral("*.json")}, {1, QStringLiteral("application/json")}}};

// The options both requests share: JSON documents only, modal to the parent window, starting in
// the user's documents where the portal takes a folder.
QVariantMap commonOptions(const QString& acceptLabel)
{
    QVariantMap options;
    options.insert(QStringLiteral("accept_label"), acceptLabel);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<Filter>{jsonFilter}));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(jsonFilter));
    // A path travels as bytes ending in a null.
    options.insert(QStringLiteral("current_folder"),
                   QFile::encodeName(FileChooser::startFolder()).append('\0'));
    return options;
}

QString describe(const QDBusMessage& answer)
{
    if (answer.type() == QDBusMessage::ErrorMessage) {
        return answer.errorName() + QStringLiteral(": ") + answer.errorMessage();
    }
    return QStringLiteral("an answer of signature \"") + answer.signature() + u'"';
}

} // namespace

struct PortalFileChooser::Request {
    quint64 token = 0;
    // Where the portal puts the request object; the answer may name another (older portals).
    QString expectedHandle;
    QString handle;
    // The unique bus name of the portal that took the call: only its signals count.
    QString portal;
    bool answered = false;
    // Signals on the request's path that came before the answer was read.
    QList<QDBusMessage> early;
    bool save = false;
    std::function<void(Reply)> fallBack;
    Reply reply;
};

PortalFileChooser::PortalFileChooser(const QDBusConnection& bus, ParentWindow parentWindow,
                                     std::unique_ptr<FileChooser> fallback, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_parentWindow(std::move(parentWindow))
    , m_fallback(std::move(fallback))
{
    m_portals.setConnection(m_bus);
    m_portals.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_portals, &QDBusServiceWatcher::serviceUnregistered, this,
            &PortalFileChooser::portalLeft);
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<QList<FilterRule>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

PortalFileChooser::~PortalFileChooser()
{
    for (const std::unique_ptr<Request>& request : m_requests) {
        // The dialog goes with the window it belonged to.
        const QString handle = request->answered ? request->handle : request->expectedHandle;
        const QString portal = request->answered ? request->portal : service;
        m_bus.send(QDBusMessage::createMethodCall(portal, handle, requestInterface,
                                                  QStringLiteral("Close")));
        listen(handle, false);
    }
}

void PortalFileChooser::chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                                         Reply reply)
{
    QVariantMap options = commonOptions(acceptLabel);
    options.insert(QStringLiteral("current_name"), suggestedName);
    ask(
        QStringLiteral("SaveFile"), std::move(options),
        [this, suggestedName, acceptLabel](Reply later) {
            m_fallback->chooseFileToSave(suggestedName, acceptLabel, std::move(later));
        },
        std::move(reply));
}

void PortalFileChooser::chooseFileToOpen(const QString& acceptLabel, Reply reply)
{
    QVariantMap options = commonOptions(acceptLabel);
    options.insert(QStringLiteral("multiple"), false);
    ask(
        QStringLiteral("OpenFile"), std::move(options),
        [this, acceptLabel](Reply later) {
            m_fallback->chooseFileToOpen(acceptLabel, std::move(later));
        },
        std::move(reply));
}

std::optional<QString> PortalFileChooser::chosenFile(const QVariantMap& results)
{
    // An "as" arrives as a string list and nothing else does.
    const QVariant uris = results.value(QStringLiteral("uris"));
    if (uris.metaType() != QMetaType::fromType<QStringList>()) {
        return std::nullopt;
    }
    const QStringList list = uris.toStringList();
    if (list.isEmpty()) {
        return std::nullopt;
    }
    QUrl url(list.first(), QUrl::StrictMode);
    if (url.host() == QLatin1String("localhost")) {
        url.setHost(QString());
    }
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString file = url.toLocalFile();
    if (!QFileInfo(file).isAbsolute()) {
        return std::nullopt;
    }
    return file;
}

QString PortalFileChooser::withJsonSuffix(const QString& path)
{
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    const QString suffixed = path + QStringLiteral(".json");
    return QFileInfo::exists(suffixed) || QFileInfo(suffixed).isSymLink() ? path : suffixed;
}

void PortalFileChooser::ask(const QString& method, QVariantMap options,
                            std::function<void(Reply)> fallBack, Reply reply)
{
    if (!m_bus.isConnected()) {
        fallBack(std::move(reply));
        return;
    }
    // The portal's dialog blocks no window of Pendril's, so the user can ask again while it is
    // open: one dialog at a time, the newest. What came of the older one may never come at all
    // (a portal that hangs says nothing), so it must not stand in the way.
    while (!m_requests.empty()) {
        close(*m_requests.front());
    }
    auto request = std::make_unique<Request>();
    request->token = m_nextToken++;
    request->save = method == QStringLiteral("SaveFile");
    request->fallBack = std::move(fallBack);
    request->reply = std::move(reply);
    options.insert(QStringLiteral("handle_token"), handleToken(request->token));
    // Listening before the call, so that no answer can come before it is heard.
    request->expectedHandle = expectedHandle(request->token);
    listen(request->expectedHandle, true);

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    const QString parent = m_parentWindow ? m_parentWindow() : QString();
    // The titles Pendril's own dialogs have.
    const QString title = request->save ? QStringLiteral("Save As") : QStringLiteral("Open");
    call << parent << title << options;
    const quint64 asked = request->token;
    m_requests.push_back(std::move(request));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                takeAnswer(asked, finished->reply());
            });
}

void PortalFileChooser::takeAnswer(quint64 token, const QDBusMessage& answer)
{
    const bool tookIt =
        answer.type() == QDBusMessage::ReplyMessage && answer.signature() == QStringLiteral("o");
    Request* const open = find(token);
    if (open == nullptr) {
        // Closed before the portal answered: where it put the request elsewhere than asked, the
        // close went astray and is sent again.
        const QString handle =
            tookIt ? qvariant_cast<QDBusObjectPath>(answer.arguments().constFirst()).path()
                   : QString();
        if (tookIt && handle != expectedHandle(token)) {
            m_bus.send(QDBusMessage::createMethodCall(answer.service(), handle, requestInterface,
                                                      QStringLiteral("Close")));
        }
        return;
    }
    Request& request = *open;
    if (!tookIt) {
        Log::line(QStringLiteral("the desktop's file chooser didn't take the request (") +
                  describe(answer) + QStringLiteral("); Pendril's own dialog asks instead"));
        const std::unique_ptr<Request> owned = take(request);
        owned->fallBack(std::move(owned->reply));
        return;
    }
    request.answered = true;
    request.portal = answer.service();
    request.handle = qvariant_cast<QDBusObjectPath>(answer.arguments().constFirst()).path();
    if (request.handle != request.expectedHandle) {
        listen(request.expectedHandle, false);
        listen(request.handle, true);
    }
    // A portal that leaves the bus (it crashed, say) never answers. Watched first, then asked
    // whether it is still there, so that its leaving is heard whenever it happened.
    m_portals.addWatchedService(request.portal);
    QDBusMessage present = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    present << request.portal;
    auto* check = new QDBusPendingCallWatcher(m_bus.asyncCall(present), this);
    connect(check, &QDBusPendingCallWatcher::finished, this,
            [this, portal = request.portal](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    reply.signature() == QStringLiteral("b") &&
                    !reply.arguments().constFirst().toBool()) {
                    portalLeft(portal);
                }
            });
    const QList<QDBusMessage> early = std::exchange(request.early, {});
    for (const QDBusMessage& message : early) {
        // The first that counts ends the request (and may end this chooser).
        if (message.service() == request.portal && message.path() == request.handle) {
            finish(request, message);
            return;
        }
    }
}

void PortalFileChooser::takeResponse(const QDBusMessage& message)
{
    const auto found =
        std::find_if(m_requests.begin(), m_requests.end(), [&message](const auto& request) {
            return message.path() ==
                   (request->answered ? request->handle : request->expectedHandle);
        });
    if (found == m_requests.end()) {
        return;
    }
    Request& request = **found;
    if (!request.answered) {
        // The portal answers the call before it signals; kept until the answer names it. A few
        // are enough: anything more on this path before the answer comes from someone else.
        if (request.early.size() < maxEarlySignals) {
            request.early.append(message);
        }
        return;
    }
    // Anyone on the bus can send a signal on this path; only the portal's answer is the user's.
    if (message.service() != request.portal) {
        return;
    }
    finish(request, message);
}

void PortalFileChooser::finish(Request& request, const QDBusMessage& response)
{
    const std::unique_ptr<Request> owned = take(request);
    if (response.signature() != QStringLiteral("ua{sv}")) {
        Log::line(QStringLiteral("the desktop's file chooser answered with signature \"") +
                  response.signature() + QStringLiteral("\"; nothing was chosen"));
        owned->reply(std::nullopt);
        return;
    }
    const QList<QVariant> arguments = response.arguments();
    switch (arguments.at(0).toUInt()) {
    case 0: {
        QVariantMap results;
        arguments.at(1).value<QDBusArgument>() >> results;
        std::optional<QString> file = chosenFile(results);
        if (!file) {
            Log::line(QStringLiteral("the desktop's file chooser named no local file"));
        } else if (owned->save) {
            file = withJsonSuffix(*file);
        }
        owned->reply(file);
        return;
    }
    default:
        // Cancelled (1), or ended otherwise (2): closed by Escape or its close button, which
        // choose nothing either.
        owned->reply(std::nullopt);
        return;
    }
}

void PortalFileChooser::listen(const QString& handle, bool on)
{
    if (on) {
        m_bus.connect(QString(), handle, requestInterface, QStringLiteral("Response"), this,
                      SLOT(takeResponse(QDBusMessage)));
    } else {
        m_bus.disconnect(QString(), handle, requestInterface, QStringLiteral("Response"), this,
                         SLOT(takeResponse(QDBusMessage)));
    }
}

std::unique_ptr<PortalFileChooser::Request> PortalFileChooser::take(const Request& request)
{
    const auto found =
        std::find_if(m_requests.begin(), m_requests.end(),
                     [&request](const auto& held) { return held.get() == &request; });
    std::unique_ptr<Request> owned = std::move(*found);
    m_requests.erase(found);
    listen(owned->answered ? owned->handle : owned->expectedHandle, false);
    if (owned->answered) {
        m_portals.removeWatchedService(owned->portal);
    }
    return owned;
}

QString PortalFileChooser::handleToken(quint64 token)
{
    return QStringLiteral("pendril") + QString::number(token);
}

QString PortalFileChooser::expectedHandle(quint64 token) const
{
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return path + QStringLiteral("/request/") + sender + u'/' + handleToken(token);
}

PortalFileChooser::Request* PortalFileChooser::find(quint64 token) const
{
    const auto found = std::find_if(m_requests.begin(), m_requests.end(),
                                    [token](const auto& held) { return held->token == token; });
    return found == m_requests.end() ? nullptr : found->get();
}

void PortalFileChooser::close(Request& request)
{
    const QString handle = request.answered ? request.handle : request.expectedHandle;
    const QString portal = request.answered ? request.portal : service;
    m_bus.send(
        QDBusMessage::createMethodCall(portal, handle, requestInterface, QStringLiteral("Close")));
    const std::unique_ptr<Request> owned = take(request);
    owned->reply(std::nullopt);
}

void PortalFileChooser::portalLeft(const QString& portal)
{
    const auto found =
        std::find_if(m_requests.begin(), m_requests.end(), [&portal](const auto& held) {
            return held->answered && held->portal == portal;
        });
    if (found == m_requests.end()) {
        return;
    }
    Log::line(QStringLiteral("the desktop's file chooser left the bus with its dialog open; "
                             "nothing was chosen"));
    const std::unique_ptr<Request> owned = take(**found);
    owned->reply(std::nullopt);
}

} // namespace pendril
