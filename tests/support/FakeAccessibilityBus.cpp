/*
 * Play the AT-SPI accessibility services, each on its own session bus connection. Once published,
 * FakeAccessibilityBus plays the bus launcher and registry. It gives out the session bus address
 * as the accessibility bus, keeps the IsEnabled and ScreenReaderEnabled switches, and lists the
 * names in applications as the registry's children. FakeAccessibleApp answers for one
 * application's object tree, kept in objects by path under the accessible prefix: names, children,
 * states, attributes and Collection.GetMatches searches. Both log each call they receive in calls,
 * which tests read afterwards.
 */
#include "FakeAccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace pendril::test {

// A reference to an object in the protocol's "(so)" form.
struct AccessibleReference {
    QString service;
    QDBusObjectPath path;
};

// Written as a D-Bus structure of a string and then an object path, which is the "(so)" signature;
// operator>> reads the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const AccessibleReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AccessibleReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace pendril::test

// Declared at global scope, outside the namespace, so that QVariant and the D-Bus type
// registration accept the type.
Q_DECLARE_METATYPE(pendril::test::AccessibleReference)

namespace pendril::test {

namespace {

// Registered with SubPath, so a call to any path under this prefix reaches the app's
// handleMessage.
const QString accessiblePrefix = QStringLiteral("/org/a11y/atspi/accessible");
const QString busPath = QStringLiteral("/org/a11y/bus");
// These are match types as the Collection rule carries them. Only "all" for states, attributes and
// interfaces, with "any" for roles, is answered.
constexpr int matchAll = 1;
constexpr int matchAny = 2;

// Both constructors run this, so references, lists of references and string maps can be marshalled
// before any reply is built.
void registerTypes()
{
    qDBusRegisterMetaType<AccessibleReference>();
    qDBusRegisterMetaType<QList<AccessibleReference>>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

QVariant referencesTo(const QString& service, const QStringList& paths)
{
    QList<AccessibleReference> references;
    for (const QString& path : paths) {
        references << AccessibleReference{service, QDBusObjectPath(path)};
    }
    return QVariant::fromValue(references);
}

// The numbers whose bits are set in the protocol's words.
QSet<int> numbersIn(const QList<int>& words)
{
    QSet<int> numbers;
    for (qsizetype word = 0; word < words.size(); ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            // Each word holds 32 numbers: the words {5, 1} give 0 and 2 from the first word and 32
            // from the second. The cast to unsigned keeps bit 31 a plain bit test.
            if ((static_cast<uint>(words[word]) & (1u << bit)) != 0) {
                numbers.insert(static_cast<int>(word) * 32 + bit);
            }
        }
    }
    return numbers;
}

QDBusMessage unknownObject(const QDBusMessage& message)
{
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                    message.path());
}

} // namespace

// The root entry is created empty here, so the root path answers even before a test adds any
// objects.
FakeAccessibleApp::FakeAccessibleApp(const QString& connectionName)
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    registerTypes();
    objects[Atspi::rootPath] = FakeAccessible{};
    m_connection.registerVirtualObject(accessiblePrefix, this, QDBusConnection::SubPath);
}

// The object tree is unregistered before the connection is dropped.
FakeAccessibleApp::~FakeAccessibleApp()
{
    m_connection.unregisterObject(accessiblePrefix, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

QString FakeAccessibleApp::introspect(const QString&) const
{
    return {};
}

bool FakeAccessibleApp::handleMessage(const QDBusMessage& message,
                                      const QDBusConnection& connection)
{
    // Only the last part of the interface name is logged, so a GetChildren call on the accessible
    // interface is logged as "Accessible.GetChildren" followed by a space and the path.
    const QString interface = message.interface().section(u'.', -1);
    calls << interface + u'.' + message.member() + u' ' + message.path();
    // Members listed in unanswered are logged but get no reply; returning true still claims the
    // message.
    if (unanswered.contains(message.member())) {
        return true;
    }
    connection.send(answer(message));
    return true;
}

// With lazyWindows set, a window (a child of the root) shows no children until its GetAttributes
// has been asked for, which records it in m_builtWindows.
QStringList FakeAccessibleApp::childrenOf(const QString& path) const
{
    const bool window = objects.value(Atspi::rootPath).children.contains(path);
    if (lazyWindows && window && !m_builtWindows.contains(path)) {
        return {};
    }
    return objects.value(path).children;
}

// Searches depth-first, each child before its descendants. found is shared through the recursion,
// so a positive count caps the whole result, while a count of 0 or less sets no cap.
void FakeAccessibleApp::collect(const QString& path, const QList<int>& states,
                                const QSet<int>& roles, int count, QStringList& found) const
{
    for (const QString& child : childrenOf(path)) {
        if (count > 0 && found.size() >= count) {
            return;
        }
        const FakeAccessible object = objects.value(child);
        const QSet<int> wanted = numbersIn(states);
        // An object matches only if it holds every wanted state and its role is one of those asked
        // for.
        if (object.states.contains(wanted) && roles.contains(object.role)) {
            found << child;
        }
        collect(child, states, roles, count, found);
    }
}

QDBusMessage FakeAccessibleApp::answer(const QDBusMessage& message)
{
    const QString path = message.path();
    // An unknown path gets UnknownObject, whatever the interface or member.
    if (!objects.contains(path)) {
        return unknownObject(message);
    }
    const FakeAccessible object = objects.value(path);
    const QString member = message.member();
    const QString interface = message.interface();

    if (interface == QLatin1String("org.freedesktop.DBus.Properties") &&
        member == QLatin1String("Get")) {
        // Properties.Get takes the interface and then the property name, and its answer is wrapped
        // in a variant.
        const QString property = message.arguments().value(1).toString();
        if (property == QLatin1String("Name")) {
            return message.createReply(QVariant::fromValue(QDBusVariant(object.name)));
        }
        // ToolkitName is given only at the root. Elsewhere, and for any other property, the call
        // falls through to UnknownMethod.
        if (property == QLatin1String("ToolkitName") && path == Atspi::rootPath) {
            return message.createReply(QVariant::fromValue(QDBusVariant(toolkit)));
        }
        if (property == QLatin1String("ChildCount")) {
            return message.createReply(
                QVariant::fromValue(QDBusVariant(static_cast<int>(childrenOf(path).size()))));
        }
    }
    if (interface == QLatin1String("org.a11y.atspi.Accessible")) {
        if (member == QLatin1String("GetChildren")) {
            return message.createReply(referencesTo(busName(), childrenOf(path)));
        }
        if (member == QLatin1String("GetState")) {
            // Two 32-bit words hold states 0 to 63; for example, state 33 sets bit 1 of the second
            // word.
            QList<uint> words{0, 0};
            for (const int state : object.states) {
                words[state / 32] |= 1u << (state % 32);
            }
            return message.createReply(QVariant::fromValue(words));
        }
        if (member == QLatin1String("GetAttributes")) {
            // Asking a window for its attributes is what marks it built, so under lazyWindows its
            // children show from then on.
            if (objects.value(Atspi::rootPath).children.contains(path)) {
                m_builtWindows.insert(path);
            }
            return message.createReply(QVariant::fromValue(object.attributes));
        }
    }
    if (interface == QLatin1String("org.a11y.atspi.Document") &&
        member == QLatin1String("GetAttributes")) {
        return message.createReply(QVariant::fromValue(object.documentAttributes));
    }
    if (interface == QLatin1String("org.a11y.atspi.Collection") &&
        member == QLatin1String("GetMatches")) {
        // The expected arguments are a rule structure, a sort order, a count and a traverse flag.
        // Anything else gets InvalidArgs naming the signature received.
        if (message.signature() != QLatin1String("(aiia{ss}iaiiasib)uib")) {
            return message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), message.signature());
        }
        const auto rule = message.arguments().value(0).value<QDBusArgument>();
        QList<int> states;
        QList<int> roles;
        QMap<QString, QString> attributes;
        QStringList interfaces;
        int stateMatch = 0;
        int attributeMatch = 0;
        int roleMatch = 0;
        int interfaceMatch = 0;
        bool invert = false;
        // The fields come out in the order the rule structure holds them.
        rule.beginStructure();
        rule >> states >> stateMatch >> attributes >> attributeMatch >> roles >> roleMatch >>
            interfaces >> interfaceMatch >> invert;
        rule.endStructure();
        const uint sortBy = message.arguments().value(1).toUInt();
        const int count = message.arguments().value(2).toInt();
        const bool traverse = message.arguments().value(3).toBool();
        QStringList found;
        // Only this one shape of query is searched. Any other rule or sort order, or a call
        // without traverse, gets an empty list rather than an error.
        if (sortBy == 1 && traverse && stateMatch == matchAll && attributeMatch == matchAll &&
            attributes.isEmpty() && interfaceMatch == matchAll && interfaces.isEmpty() &&
            roleMatch == matchAny && !invert) {
            // Roles arrive as bit words and are turned into numbers here; states are turned into
            // numbers inside collect.
            collect(path, states, numbersIn(roles), count, found);
        }
        return message.createReply(referencesTo(busName(), found));
    }
    // Reached by any other interface or member.
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                    member);
}

// Nothing answers on this connection until publish() is called.
FakeAccessibilityBus::FakeAccessibilityBus(const QString& connectionName)
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    registerTypes();
}

FakeAccessibilityBus::~FakeAccessibilityBus()
{
    m_connection.unregisterService(QStringLiteral("org.a11y.Bus"));
    m_connection.unregisterService(QStringLiteral("org.a11y.atspi.Registry"));
    m_connection.unregisterObject(busPath);
    m_connection.unregisterObject(Atspi::rootPath);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

// Stops at the first registration that fails and returns false. Registrations made before it stay
// in place until the destructor undoes them.
bool FakeAccessibilityBus::publish()
{
    return m_connection.registerVirtualObject(busPath, this) &&
           m_connection.registerVirtualObject(Atspi::rootPath, this) &&
           m_connection.registerService(QStringLiteral("org.a11y.Bus")) &&
           m_connection.registerService(QStringLiteral("org.a11y.atspi.Registry"));
}

QString FakeAccessibilityBus::introspect(const QString&) const
{
    return {};
}

bool FakeAccessibilityBus::handleMessage(const QDBusMessage& message,
                                         const QDBusConnection& connection)
{
    const QString member = message.member();
    calls << member;
    const QList<QVariant> arguments = message.arguments();
    // The reply starts as UnknownMethod and is replaced when a member matches. Apart from
    // GetChildren, members are matched by name on whatever path they arrive.
    QDBusMessage reply = message.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    if (message.path() == Atspi::rootPath && member == QLatin1String("GetChildren")) {
        QList<AccessibleReference> references;
        for (const QString& name : applications) {
            references << AccessibleReference{name, QDBusObjectPath(Atspi::rootPath)};
        }
        reply = message.createReply(QVariant::fromValue(references));
    } else if (member == QLatin1String("GetAddress")) {
        // Points clients at the session bus itself, where the apps are; the address is empty if
        // the variable is unset.
        reply = message.createReply(QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
    } else if (member == QLatin1String("GetAll")) {
        reply =
            message.createReply(QVariantMap{{QStringLiteral("IsEnabled"), enabled},
                                            {QStringLiteral("ScreenReaderEnabled"), screenReader}});
    } else if (member == QLatin1String("Get")) {
        // Any property other than IsEnabled gets the screen reader switch.
        const bool on =
            arguments.value(1).toString() == QLatin1String("IsEnabled") ? enabled : screenReader;
        reply = message.createReply(QVariant::fromValue(QDBusVariant(on)));
    } else if (member == QLatin1String("Set") &&
               arguments.value(1).toString() == QLatin1String("IsEnabled")) {
        // Only IsEnabled can be set. Setting it replies and also announces the new value as a
        // PropertiesChanged signal of org.a11y.Status, with an empty list of invalidated
        // properties.
        enabled = arguments.value(2).value<QDBusVariant>().variant().toBool();
        reply = message.createReply();
        QDBusMessage changed =
            QDBusMessage::createSignal(busPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.a11y.Status")
                << QVariantMap{{QStringLiteral("IsEnabled"), enabled}} << QStringList();
        // The signal goes out before the reply.
        connection.send(changed);
    }
    connection.send(reply);
    return true;
}

} // namespace pendril::test
