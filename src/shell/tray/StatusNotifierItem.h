#pragma once

#include "shell/tray/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

namespace pendril {

// The tray item as the StatusNotifierItem protocol puts it on the session bus: the object that
// hosts read (org.kde.StatusNotifierItem at /StatusNotifierItem, with the Ayatana label
// extension) and call when the user clicks it. It holds what it shows and announces each change
// with the one signal hosts listen to for it; a setter given the value it has sends nothing.
// Icon pictures are made only when a host asks for them.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(pendril::SniIconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(pendril::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    // What a screen reader says for the icon; hosts ask for it whatever the status.
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDescription)
    Q_PROPERTY(QString AttentionAccessibleDesc READ accessibleDescription)
    // Not scriptable: exported only for the hosts that ask for them (exportFlags).
    Q_PROPERTY(QDBusObjectPath Menu READ menu SCRIPTABLE false)
    Q_PROPERTY(QString XAyatanaLabel READ label SCRIPTABLE false)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide SCRIPTABLE false)

public:
    static inline const QString path = QStringLiteral("/StatusNotifierItem");
    static inline const QString interface = QStringLiteral("org.kde.StatusNotifierItem");

    explicit StatusNotifierItem(QString iconThemePath, QObject* parent = nullptr);

    // How the item goes on the bus: with the menu and the label, for the hosts that show them
    // (an indicator host drops an item without a menu), or without them for the others, which
    // would open the menu on a left click instead of asking the program.
    static QDBusConnection::RegisterOptions exportFlags(bool menuAndLabel);

    // Run for a click: Activate, SecondaryActivate and ContextMenu alike, with the point the host
    // gave (screen coordinates; none where the host sent no point).
    std::function<void(std::optional<QPoint> point)> onActivate;
    // Makes the icon's pictures when a host reads IconPixmap.
    std::function<SniIconPixmapList()> makePixmaps;
    // The tooltip's title as of the moment a host reads it, which is also what a screen reader
    // says for the icon. Only reads: hosts read the item whenever they like, and a read must
    // change nothing.
    std::function<QString()> toolTipTitle;

    void setIconName(const QString& name);
    // Sends NewIconThemePath when the folder changes: a host that lists a theme folder once lists
    // the new one whole.
    void setIconThemePath(const QString& path);
    // Sends NewToolTip when the title differs from the one last announced. Hosts that keep what
    // they read hear of a change only through this; the others read the current title anyway.
    void announceToolTip(const QString& title);
    const QString& announcedToolTipTitle() const { return m_announcedToolTipTitle; }
    enum class Announce { yes, no };
    // Sends XAyatanaNewLabel when the label changes, unless told that another signal brings it.
    void setLabel(const QString& label, const QString& guide, Announce announce = Announce::yes);
    // Where the item's menu is on the bus; the protocol's "/NO_DBUSMENU" while there is none.
    void setMenu(const QDBusObjectPath& path) { m_menu = path; }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("pendril"); }
    QString title() const { return QStringLiteral("Pendril"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return m_iconThemePath; }
    QString iconName() const { return m_iconName; }
    SniIconPixmapList iconPixmap() const;
    SniToolTip toolTip() const
    {
        return {QString(), {}, toolTipTitle ? toolTipTitle() : QString(), QString()};
    }
    QString accessibleDescription() const { return toolTipTitle ? toolTipTitle() : QString(); }
    // The menu is for hosts that show menus; a click still reaches Activate.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return m_menu; }
    QString label() const { return m_label; }
    QString labelGuide() const { return m_labelGuide; }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

signals:
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewIconThemePath(const QString& path);
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    void activate(int x, int y);

    QString m_iconThemePath;
    QString m_iconName;
    QString m_announcedToolTipTitle;
    QString m_label;
    QString m_labelGuide;
    QDBusObjectPath m_menu{QStringLiteral("/NO_DBUSMENU")};
};

} // namespace pendril
