/*
 * Wraps a Qt tray icon as a status button. Each look is drawn by compose into one image, with the
 * dial tinted to the palette's window-text colour and the title text after it, and that image is
 * set as the icon. Both a plain click and a context click emit clicked. The anchor for anything
 * placed beside the button is the icon's geometry, or a one-pixel rectangle at the cursor when the
 * tray reports none.
 */
#include "SystemTrayButton.h"

#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

constexpr int iconPoints = 16;

QFont titleFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    return font;
}

} // namespace

SystemTrayButton::SystemTrayButton(QObject* parent)
    : StatusButton(parent)
{
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
                    emit clicked();
                }
            });
}

void SystemTrayButton::setLook(const ButtonLook& look)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen's ratio is used but never below 2, so the image always has at least twice
    // as many pixels as points. A 16-point icon is 32 pixels high on a 1.0 screen and 48 on a 3.0
    // screen.
    const qreal ratio = std::max<qreal>(screen != nullptr ? screen->devicePixelRatio() : 1, 2);
    const QColor tint = QGuiApplication::palette().color(QPalette::WindowText);
    m_tray.setIcon(QIcon(QPixmap::fromImage(compose(look, tint, ratio))));
    // The tray shows nothing until the first icon is set.
    if (!m_tray.isVisible()) {
        m_tray.show();
    }
}

void SystemTrayButton::setAccessibleText(const QString& text)
{
    m_tray.setToolTip(text);
}

QRect SystemTrayButton::anchor() const
{
    const QRect geometry = m_tray.geometry();
    // An invalid or empty geometry means the tray gave no place for the icon, and the anchor falls
    // back to a 1×1 rectangle at the cursor.
    if (geometry.isValid() && !geometry.isEmpty()) {
        return geometry;
    }
    return {QCursor::pos(), QSize(1, 1)};
}

QImage SystemTrayButton::compose(const ButtonLook& look, const QColor& tint, qreal ratio)
{
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const double imageWidth = look.image ? iconPoints : 0;
    const double textWidth =
        look.text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(look.text));
    // The width is never less than one icon. With a dial and a title advancing 31.4 points, it is
    // 16 + 32 = 48 points; with neither, it is 16.
    const double width = std::max(imageWidth + textWidth, double(iconPoints));

    // The canvas is sized in pixels and then given the ratio, so the painter works in points. At
    // ratio 2, 48 points becomes 96×32 pixels.
    QImage canvas(int(std::ceil(width * ratio)), int(std::ceil(iconPoints * ratio)),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.image) {
        painter.drawImage(QRectF(0, 0, iconPoints, iconPoints), *look.image);
        // The dial is a template: only its alpha counts, the colour is the tray's.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, iconPoints, iconPoints), tint);
        // Normal blending is restored so the text is drawn over the tinted dial, not masked by it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!look.text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(tint);
        // The text box starts where the dial ends (at 0 without a dial), and the text is centred
        // in the icon's height.
        painter.drawText(QRectF(imageWidth, 0, textWidth, iconPoints),
                         Qt::AlignLeft | Qt::AlignVCenter, look.text);
    }
    return canvas;
}

} // namespace pendril
