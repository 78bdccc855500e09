#pragma once

#include "shell/tray/DBusMenuTypes.h"

#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;

namespace pendril {

// A menu as the com.canonical.dbusmenu protocol puts it on the bus, for tray hosts that show the
// item's menu themselves (the indicator panels open nothing else). The entries are the menu's
// actions, read when a host asks; a change of an entry's text, enabled state or visibility goes
// out as one ItemsPropertiesUpdated, and entries added or removed as one LayoutUpdated, however
// many changes a turn of the event loop brings. A host's click triggers the action.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    static inline const QString interface = QStringLiteral("com.canonical.dbusmenu");

    // The menu stays its owner's; the entries follow it for as long as it lives.
    explicit DBusMenuExporter(QMenu* menu, QObject* parent = nullptr);

    // An action's text as a host shows it: without the key after a tab, with the protocol's
    // underscore for the mnemonic ampersand and a doubled underscore for a literal one.
    static QString label(const QString& actionText);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                pendril::DBusMenuLayoutItem& layout);
    Q_SCRIPTABLE QList<pendril::DBusMenuItem> GetGroupProperties(const QList<int>& ids,
                                                                 const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data,
                            uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const QList<pendril::DBusMenuEvent>& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const QList<pendril::DBusMenuItem>& updatedProps,
                                             const QList<pendril::DBusMenuItemKeys>& removedProps);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);
    // A host read the menu's entries: `connection` is the unique bus name of the reader. A panel
    // reads them when it puts the item up, so this tells who shows the item.
    void layoutRead(const QString& connection);
    // A host's click on an enabled entry, at the display server's time the host gave (told
    // only when it gave one), before the entry's action runs.
    void clickedAt(uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The entry's id, given on first sight and kept for the action's life.
    int idOf(QAction* action);
    // Gives every entry of the menu its id, so that a host may ask by id before the layout.
    void nameEntries();
    QAction* actionOf(int id) const;
    QVariantMap properties(int id, const QStringList& names) const;
    // Handles one event; false for an id that names no entry.
    bool handle(int id, const QString& eventId, uint timestamp);
    void unknownId(int id);
    void scheduleFlush();
    void flush();

    QPointer<QMenu> m_menu;
    QHash<const QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    int m_lastId = 0;
    uint m_revision = 1;
    // What hosts were last told of each entry.
    QHash<int, QVariantMap> m_told;
    QSet<int> m_changed;
    bool m_layoutChanged = false;
    bool m_flushPending = false;
};

} // namespace pendril
