/*
 * Serves a QMenu's top-level actions over D-Bus as a flat dbusmenu tree: id 0 is the menu, and
 * each action is its child. idOf hands out ids and keeps them in hashes both ways until the action
 * is destroyed; actionOf also checks that the action still sits in the menu. The event filter
 * collects additions, removals and changes, and scheduleFlush queues a single flush per turn of
 * the event loop. Flush either raises the revision with LayoutUpdated, or sends only the entries
 * whose properties differ from m_told, which GetLayout fills as it hands out children. A host's
 * click triggers the action after the reply.
 */
#include "DBusMenuExporter.h"

#include <QAction>
#include <QActionEvent>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMenu>

namespace pendril {

namespace {

// Never an action's id: idOf pre-increments m_lastId from 0, so the first action gets 1.
constexpr int rootId = 0;

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
{
    // Registered before any call can need to marshal these types.
    registerDBusMenuTypes();
    qDBusRegisterMetaType<QList<int>>();
    if (m_menu) {
        // Lets eventFilter see the menu's ActionAdded, ActionRemoved and ActionChanged events.
        m_menu->installEventFilter(this);
    }
    nameEntries();
}

void DBusMenuExporter::nameEntries()
{
    if (m_menu) {
        for (QAction* action : m_menu->actions()) {
            idOf(action);
        }
    }
}

// Example: "Save && &Quit\tCtrl+Q" gives "Save & _Quit", and "a_b" gives "a__b". A lone '&' at the
// end is kept as it is, because nothing follows it.
QString DBusMenuExporter::label(const QString& actionText)
{
    const QString text = actionText.section(QLatin1Char('\t'), 0, 0);
    QString result;
    result.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == u'_') {
            result += QStringLiteral("__");
        } else if (c == u'&' && at + 1 < text.size()) {
            // "&&" is a literal ampersand; "&x" marks x as the mnemonic.
            ++at;
            if (text.at(at) != u'&') {
                result += u'_';
            }
            result += text.at(at) == u'_' ? QStringLiteral("__") : QString(text.at(at));
        } else {
            result += c;
        }
    }
    return result;
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

int DBusMenuExporter::idOf(QAction* action)
{
    const auto known = m_ids.constFind(action);
    if (known != m_ids.cend()) {
        return *known;
    }
    const int id = ++m_lastId;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // Clears all three maps for the action. m_lastId only grows, so ids are never reused.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
        m_told.remove(id);
    });
    return id;
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    // m_actions holds QPointer, so a destroyed action reads as null here.
    const QAction* action = m_actions.value(id);
    // Only an entry the menu still holds.
    if (action == nullptr || !m_menu || !m_menu->actions().contains(action)) {
        return nullptr;
    }
    // Looked up again to return the non-const pointer.
    return m_actions.value(id);
}

// The root has only children-display; an unknown id gives an empty map. Separators get type and
// visible but no label or enabled. Empty names means every property; otherwise only the names
// asked for that exist, and unknown names are dropped without error.
QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == rootId) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* action = actionOf(id)) {
        if (action->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), label(action->text()));
            all.insert(QStringLiteral("enabled"), action->isEnabled());
        }
        all.insert(QStringLiteral("visible"), action->isVisible());
    }
    if (names.isEmpty()) {
        return all;
    }
    QVariantMap asked;
    for (const QString& name : names) {
        const auto value = all.constFind(name);
        if (value != all.cend()) {
            asked.insert(name, *value);
        }
    }
    return asked;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout)
{
    // Cleared first, so an error reply leaves an empty layout.
    layout = {};
    if (calledFromDBus()) {
        // Emitted for any bus caller, even before its id is checked.
        emit layoutRead(message().service());
    }
    if (parentId != rootId && actionOf(parentId) == nullptr) {
        unknownId(parentId);
        return m_revision;
    }
    layout.id = parentId;
    layout.properties = properties(parentId, propertyNames);
    // The entries have no submenus of their own: only the root has children.
    if (parentId == rootId && recursionDepth != 0 && m_menu) {
        for (QAction* action : m_menu->actions()) {
            const int id = idOf(action);
            // Records every property, not just the names asked for, so flush compares against the
            // full entry.
            m_told.insert(id, properties(id, {}));
            layout.children.append({id, properties(id, propertyNames), {}});
        }
    }
    return m_revision;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                      const QStringList& propertyNames)
{
    DBusMenuItemList items;
    for (const int id : ids) {
        if (id == rootId || actionOf(id) != nullptr) {
            items.append({id, properties(id, propertyNames)});
        }
    }
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    if (id != rootId && actionOf(id) == nullptr) {
        unknownId(id);
        // Over D-Bus, the error set by unknownId goes out instead of this value.
        return QDBusVariant(QVariant(0));
    }
    const QVariantMap value = properties(id, {name});
    // The entry has no property of that name, for example a label on a separator.
    if (value.isEmpty()) {
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property: ") + name);
        }
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(value.first());
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant& /*data*/,
                             uint timestamp)
{
    if (!handle(id, eventId, timestamp)) {
        unknownId(id);
    }
}

// Returns the ids that name no entry, as the protocol asks.
QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events)
{
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (!handle(event.id, event.eventId, event.timestamp)) {
            unknown.append(event.id);
        }
    }
    return unknown;
}

bool DBusMenuExporter::AboutToShow(int /*id*/)
{
    // The entries are always current: nothing to read again.
    return false;
}

// Never asks the host to update; it only reports unknown ids in idErrors.
QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    idErrors.clear();
    for (const int id : ids) {
        if (id != rootId && actionOf(id) == nullptr) {
            idErrors.append(id);
        }
    }
    return {};
}

bool DBusMenuExporter::handle(int id, const QString& eventId, uint timestamp)
{
    // An event on the menu itself is accepted and ignored, as is any event other than a click on a
    // known entry.
    if (id == rootId) {
        return true;
    }
    QAction* action = actionOf(id);
    if (action == nullptr) {
        return false;
    }
    if (eventId == QLatin1String("clicked") && action->isEnabled() && action->isVisible() &&
        !action->isSeparator()) {
        // Zero means the host gave no time.
        if (timestamp != 0) {
            emit clickedAt(timestamp);
        }
        // After the reply: the action may quit the program or open windows.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }
    return true;
}

void DBusMenuExporter::unknownId(int id)
{
    // A direct C++ call gets no error at all.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("no menu entry with id ") + QString::number(id));
    }
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu) {
        switch (event->type()) {
        case QEvent::ActionAdded:
            // The id is given now, so a host can ask by id before the next layout.
            idOf(static_cast<QActionEvent*>(event)->action());
            m_layoutChanged = true;
            scheduleFlush();
            break;
        // The id lives on until the action is destroyed; actionOf hides it while it is out of the
        // menu.
        case QEvent::ActionRemoved:
            m_layoutChanged = true;
            scheduleFlush();
            break;
        case QEvent::ActionChanged:
            if (QAction* action = static_cast<QActionEvent*>(event)->action()) {
                m_changed.insert(idOf(action));
                scheduleFlush();
            }
            break;
        default:
            break;
        }
    }
    // Never swallows the event.
    return QObject::eventFilter(watched, event);
}

void DBusMenuExporter::scheduleFlush()
{
    if (m_flushPending) {
        return;
    }
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &DBusMenuExporter::flush, Qt::QueuedConnection);
}

void DBusMenuExporter::flush()
{
    // Cleared first, so changes made while the signals run schedule another flush.
    m_flushPending = false;
    // Taken even on a layout change and then dropped, since hosts read every entry again.
    const QSet<int> changed = std::exchange(m_changed, {});
    if (std::exchange(m_layoutChanged, false)) {
        // Hosts read the whole layout again, with every entry's properties.
        ++m_revision;
        emit LayoutUpdated(m_revision, rootId);
        return;
    }
    DBusMenuItemList updated;
    for (const int id : changed) {
        if (actionOf(id) == nullptr) {
            continue;
        }
        QVariantMap now = properties(id, {});
        // An entry never sent in a layout compares with an empty map, so it always goes out.
        if (m_told.value(id) != now) {
            m_told.insert(id, now);
            updated.append({id, std::move(now)});
        }
    }
    if (!updated.isEmpty()) {
        // Sorted because QSet gives no order.
        std::sort(updated.begin(), updated.end(),
                  [](const DBusMenuItem& a, const DBusMenuItem& b) { return a.id < b.id; });
        emit ItemsPropertiesUpdated(updated, {});
    }
}

} // namespace pendril
