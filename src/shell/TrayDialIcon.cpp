#include "TrayDialIcon.h"

#include "ui/popover/DialMark.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// The edge: every pixel within `radius` of the drawing, as opaque as the drawing's most opaque
// pixel there, in `color`. A pixel filter rather than a wider outline: it follows the drawing's
// parts and their opacities as they are, and the dial's fills stay one loop over its shapes.
QImage edgeAround(const QImage& drawing, int radius, const QColor& color)
{
    QImage edge(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    edge.fill(Qt::transparent);
    const int w = drawing.width();
    const int h = drawing.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(edge.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int alpha = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h) {
                    continue;
                }
                const auto* in = reinterpret_cast<const QRgb*>(drawing.constScanLine(sy));
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    if (sx >= 0 && sx < w && dx * dx + dy * dy <= radius * radius) {
                        alpha = std::max(alpha, qAlpha(in[sx]));
                    }
                }
            }
            if (alpha > 0) {
                out[x] = qPremultiply(
                    qRgba(color.red(), color.green(), color.blue(), alpha * color.alpha() / 255));
            }
        }
    }
    return edge;
}

} // namespace

TrayDialIcon::TrayDialIcon(const DialGlyph::State& state, const QColor& tint,
                           const std::optional<QColor>& edge)
    : m_state(DialGlyph::rounded(state))
    , m_tint(tint)
    , m_edge(edge)
{
}

int TrayDialIcon::edgePixels(int pixels)
{
    return std::max(1, int(std::lround(pixels / double(DialGlyph::points))));
}

QImage TrayDialIcon::render(const DialGlyph::State& state, const QColor& tint, int pixels,
                            const std::optional<QColor>& edge)
{
    QImage image(std::max(pixels, 1), std::max(pixels, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double side = image.width();
    // The drawing keeps half a point clear of its frame; the edge needs the rest of its width.
    const double room =
        edge ? std::max(0.0, edgePixels(image.width()) - 0.5 * side / DialGlyph::points) : 0.0;
    {
        QPainter painter(&image);
        DialMark{DialGlyph::rounded(state), DialGlyph::lineWidth * side / DialGlyph::points}.paint(
            painter, QRectF(room, room, side - 2 * room, side - 2 * room));
        // Only the drawing's alpha counts: the colour is the tray's.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    if (!edge) {
        return image;
    }
    QImage framed = edgeAround(image, edgePixels(image.width()), *edge);
    QPainter painter(&framed);
    painter.drawImage(0, 0, image);
    return framed;
}

void TrayDialIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    const int side = std::min(rect.width(), rect.height());
    QImage image = render(m_state, m_tint, int(std::lround(side * ratio)), m_edge);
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
                      render(m_state, m_tint, side, m_edge));
    painter.end();
    return QPixmap::fromImage(square);
}

QSize TrayDialIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine* TrayDialIcon::clone() const
{
    return new TrayDialIcon(m_state, m_tint, m_edge);
}

QString TrayDialIcon::key() const
{
    return QStringLiteral("pendril-dial");
}

} // namespace pendril
