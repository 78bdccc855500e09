#include "TrayDialIcon.h"

#include "ui/popover/DialMark.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace pendril {

TrayDialIcon::TrayDialIcon(const DialGlyph::State& state, const QColor& tint)
    : m_state(DialGlyph::rounded(state))
    , m_tint(tint)
{
}

QImage TrayDialIcon::render(const DialGlyph::State& state, const QColor& tint, int pixels)
{
    QImage image(std::max(pixels, 1), std::max(pixels, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double side = image.width();
    DialMark{DialGlyph::rounded(state), DialGlyph::lineWidth * side / DialGlyph::points}.paint(
        painter, QRectF(0, 0, side, side));
    // Only the drawing's alpha counts: the colour is the tray's.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

void TrayDialIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    const int side = std::min(rect.width(), rect.height());
    QImage image = render(m_state, m_tint, int(std::lround(side * ratio)));
    image.setDevicePixelRatio(ratio);
    QRect square(0, 0, side, side);
    square.moveCenter(rect.center());
    painter->drawImage(square, image);
}

QPixmap TrayDialIcon::pixmap(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    QImage square(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage(QPoint((size.width() - side) / 2, (size.height() - side) / 2),
                      render(m_state, m_tint, side));
    painter.end();
    return QPixmap::fromImage(square);
}

QSize TrayDialIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine* TrayDialIcon::clone() const
{
    return new TrayDialIcon(m_state, m_tint);
}

QString TrayDialIcon::key() const
{
    return QStringLiteral("pendril-dial");
}

} // namespace pendril
