#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

namespace pendril {

// The value types of the StatusNotifierItem protocol (freedesktop's tray items over D-Bus, as
// KDE specified them), marshalled as the protocol writes them.

// One picture of an icon: a(iiay), the pixels as ARGB32 in network byte order, not premultiplied.
struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    static SniIconPixmap fromImage(const QImage& image);
    friend bool operator==(const SniIconPixmap&, const SniIconPixmap&) = default;
};
using SniIconPixmapList = QList<SniIconPixmap>;

// The tooltip: (sa(iiay)ss), an icon name, icon pictures, a title and a description.
struct SniToolTip {
    QString iconName;
    SniIconPixmapList icons;
    QString title;
    QString description;
};

// Registers the types with Qt's D-Bus marshalling; safe to call more than once.
void registerStatusNotifierTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

} // namespace pendril

Q_DECLARE_METATYPE(pendril::SniIconPixmap)
Q_DECLARE_METATYPE(pendril::SniToolTip)
