#include "TrayDialIcon.h"

#include "shell/tray/DialMark.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// The backing: every pixel within `radius` of the drawing, as opaque as the drawing's most
// opaque pixel there, in `color`. A pixel filter rather than a wider outline: it follows the
// drawing's parts as they are, and the dial's fills stay one loop over its shapes.
QImage backingAround(const QImage& drawing, int radius, const QColor& color)
{
    QImage backing(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    backing.fill(Qt::transparent);
    const int w = drawing.width();
    const int h = drawing.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(backing.scanLine(y));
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
    return backing;
}

// The dial's shape: every part at full strength, so the backing covers the faint ones as fully.
QImage silhouette(const DialMark& mark, const QRectF& frame, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<DialMark::Shape> shapes = mark.shapes(frame);
    // A few rows at a time, as the dial itself is filled: a larger fill would wake Qt's thread
    // pool, whose threads then stay.
    for (int top = 0; top < size.height(); top += DialMark::bandRows) {
        painter.save();
        painter.setClipRect(QRect(0, top, size.width(), DialMark::bandRows));
        for (const DialMark::Shape& shape : shapes) {
            painter.fillPath(shape.outline, Qt::black);
        }
        painter.restore();
    }
    return image;
}

} // namespace

TrayDialIcon::TrayDialIcon(const DialGlyph::State& state, const DialInk& ink)
    : m_state(DialGlyph::rounded(state))
    , m_ink(ink)
{
}

int TrayDialIcon::edgePixels(int pixels)
{
    return std::max(1, int(std::lround(pixels / double(DialGlyph::points))));
}

QImage TrayDialIcon::render(const DialGlyph::State& state, const DialInk& ink, int pixels)
{
    QImage image(std::max(pixels, 1), std::max(pixels, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double side = image.width();
    // The drawing keeps half a point clear of its frame; the backing needs the rest of its width.
    const double room =
        ink.backing ? std::max(0.0, edgePixels(image.width()) - 0.5 * side / DialGlyph::points)
                    : 0.0;
    const QRectF frame(room, room, side - 2 * room, side - 2 * room);
    DialMark mark{DialGlyph::rounded(state), DialGlyph::lineWidth * side / DialGlyph::points};
    mark.breakOpacity = ink.breakOpacity;
    {
        QPainter painter(&image);
        mark.paint(painter, frame);
        // Only the drawing's alpha counts: the colour is the ink's.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), ink.color);
    }
    if (!ink.backing) {
        return image;
    }
    QImage backed = backingAround(silhouette(mark, frame, image.size()), edgePixels(image.width()),
                                  *ink.backing);
    QPainter painter(&backed);
    painter.drawImage(0, 0, image);
    return backed;
}

void TrayDialIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    const int side = std::min(rect.width(), rect.height());
    QImage image = render(m_state, m_ink, int(std::lround(side * ratio)));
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
                      render(m_state, m_ink, side));
    painter.end();
    return QPixmap::fromImage(square);
}

QSize TrayDialIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine* TrayDialIcon::clone() const
{
    return new TrayDialIcon(m_state, m_ink);
}

QString TrayDialIcon::key() const
{
    return QStringLiteral("pendril-dial");
}

} // namespace pendril
