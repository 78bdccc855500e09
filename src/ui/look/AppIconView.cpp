/*
 * Shows one usage id as a square picture: ids that begin with the site prefix get the globe glyph
 * in the secondary colour, and all others get the icon that AppIdentity returns for the id. The
 * static paint does all the drawing, so rows that paint themselves and this widget's own
 * paintEvent produce the same picture. The widget itself only keeps the id and the side length,
 * and repaints when the id changes.
 */
#include "AppIconView.h"

#include "Symbols.h"
#include "app/AppIdentity.h"
#include "core/records/AppUsage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

AppIconView::AppIconView(AppIdentity& identity, const QString& bundleID, int side, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_bundleID(bundleID)
    , m_side(std::max(0, side))
{
    // The side was clamped to 0 above, so the size is never negative; at 0, paint returns before
    // drawing anything.
    setFixedSize(m_side, m_side);
    setFocusPolicy(Qt::NoFocus);
    // Decoration: the row beside it names the app.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconView::setBundleID(const QString& bundleID)
{
    // An unchanged id skips the repaint.
    if (bundleID == m_bundleID) {
        return;
    }
    m_bundleID = bundleID;
    update();
}

QSize AppIconView::sizeHint() const
{
    return {m_side, m_side};
}

bool AppIconView::isSite(const QString& bundleID)
{
    return bundleID.startsWith(AppUsage::sitePrefix);
}

void AppIconView::paint(QPainter& painter, const QRectF& rect, AppIdentity& identity,
                        const QString& bundleID, ColorScheme scheme)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    // The picture uses a centred square of the shorter side: a 30×18 rect at the origin gives an
    // 18 px square from x 6 to 24.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (isSite(bundleID)) {
        // The globe as a glyph of a font 0.8 times the side, never wider than the square.
        const qreal glyph = std::min<qreal>(side, Symbols::glyphSize(int(std::lround(side * 0.8))));
        const QRectF box(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph,
                         glyph);
        Symbols::paint(painter, box, u"globe", Symbols::Weight::regular,
                       Theme::color(Theme::Role::secondary, scheme));
        return;
    }
    const QIcon icon = identity.icon(bundleID);
    // The device's pixel ratio asks for a pixmap dense enough for high-density screens; a painter
    // with no device uses 1.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // A fractional side rounds up, so a 17.5 px square asks for an 18 px pixmap.
    const int pixels = int(std::ceil(side));
    const QPixmap pixmap = icon.pixmap(QSize(pixels, pixels), ratio);
    // An id with no usable icon draws nothing.
    if (pixmap.isNull()) {
        return;
    }
    // save/restore keeps the smoothing hint out of a caller's painter when a row passes its own.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the square, as an icon with only small or large sizes would not fill it.
    painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

void AppIconView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_identity, m_bundleID, Theme::scheme());
}

} // namespace pendril
