/*
 * Holds what the tray item shows and tells hosts of each change. Each setter returns at once when
 * given its current value; otherwise it stores the value and emits that value's one signal, though
 * setLabel emits only when asked to. Activate, SecondaryActivate and ContextMenu all go through
 * activate to onActivate, and Scroll does nothing.
 */
#include "StatusNotifierItem.h"

namespace pendril {

StatusNotifierItem::StatusNotifierItem(QString iconThemePath, QObject* parent)
    : QObject(parent)
    , m_iconThemePath(std::move(iconThemePath))
{
    registerStatusNotifierTypes();
}

QDBusConnection::RegisterOptions StatusNotifierItem::exportFlags(bool menuAndLabel)
{
    QDBusConnection::RegisterOptions flags = QDBusConnection::ExportScriptableProperties |
                                             QDBusConnection::ExportScriptableSlots |
                                             QDBusConnection::ExportScriptableSignals;
    // With false, Menu, XAyatanaLabel and XAyatanaLabelGuide, the non-scriptable properties, stay
    // off the bus.
    if (menuAndLabel) {
        flags |= QDBusConnection::ExportNonScriptableProperties;
    }
    return flags;
}

void StatusNotifierItem::setIconName(const QString& name)
{
    if (name == m_iconName) {
        return;
    }
    m_iconName = name;
    emit NewIcon();
}

void StatusNotifierItem::setIconThemePath(const QString& path)
{
    if (path == m_iconThemePath) {
        return;
    }
    m_iconThemePath = path;
    emit NewIconThemePath(m_iconThemePath);
}

void StatusNotifierItem::announceToolTip(const QString& title)
{
    if (title == m_announcedToolTipTitle) {
        return;
    }
    m_announcedToolTipTitle = title;
    emit NewToolTip();
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide, Announce announce)
{
    // A new guide alone counts as a change. With Announce::no the values are still stored, so a
    // later read sees them.
    if (label == m_label && guide == m_labelGuide) {
        return;
    }
    m_label = label;
    m_labelGuide = guide;
    if (announce == Announce::yes) {
        emit XAyatanaNewLabel(m_label, m_labelGuide);
    }
}

SniIconPixmapList StatusNotifierItem::iconPixmap() const
{
    // With no makePixmaps set, a host reads an empty list.
    return makePixmaps ? makePixmaps() : SniIconPixmapList();
}

void StatusNotifierItem::Activate(int x, int y)
{
    activate(x, y);
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    activate(x, y);
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    activate(x, y);
}

void StatusNotifierItem::Scroll(int, const QString&) {}

// A real point at the origin also becomes none: Activate(0, 0) passes nullopt, while Activate(0,
// 5) passes QPoint(0, 5).
void StatusNotifierItem::activate(int x, int y)
{
    if (!onActivate) {
        return;
    }
    // Hosts that cannot tell where the item is (a keyboard activation) send the origin.
    onActivate(x == 0 && y == 0 ? std::nullopt : std::optional<QPoint>(QPoint(x, y)));
}

} // namespace pendril
