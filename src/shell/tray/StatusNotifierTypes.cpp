/*
 * Turns images into the protocol's icon pictures and moves the picture and tooltip structures in
 * and out of D-Bus arguments. registerStatusNotifierTypes registers them with Qt's D-Bus type
 * system, which it needs before these values travel in a message.
 */
#include "StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace pendril {

SniIconPixmap SniIconPixmap::fromImage(const QImage& image)
{
    // ARGB32 holds each pixel as one native 32-bit word, 0xAARRGGBB, not premultiplied; converting
    // first lets any source format be read the same way.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    SniIconPixmap pixmap{plain.width(), plain.height(), QByteArray()};
    // Four bytes a pixel: a 22×22 image gives 1936 bytes. The width is widened to qsizetype before
    // multiplying, so large sizes don't overflow int.
    pixmap.bytes.resize(qsizetype(plain.width()) * plain.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < plain.height(); ++y) {
        // Reading line by line skips any padding Qt leaves at a scan line's end; qToBigEndian
        // turns each word into the bytes A, R, G, B, in that order.
        const auto* line = reinterpret_cast<const quint32*>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x) {
            *out++ = qToBigEndian(line[x]);
        }
    }
    return pixmap;
}

void registerStatusNotifierTypes()
{
    qDBusRegisterMetaType<SniIconPixmap>();
    qDBusRegisterMetaType<SniIconPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap)
{
    argument.beginStructure();
    // Written in the a(iiay) order; the reader below must keep the same order.
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    // Follows (sa(iiay)ss); the pictures go through the SniIconPixmap operators above.
    argument << tip.iconName << tip.icons << tip.title << tip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.icons >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

} // namespace pendril
