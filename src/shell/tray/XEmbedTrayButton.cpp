/*
 * Shows the dial through Qt's tray icon, drawn again whenever the look or the tint's ink changes,
 * and turns both left and right clicks into one clicked signal. TrayTint gets a way to find the
 * icon on screen so it reads the panel behind it. The first show triggers a panel read, since only
 * then does the icon have a place. Just before the tray shows its tooltip, the tooltip is
 * refreshed from currentAccessibleText.
 */
#include "XEmbedTrayButton.h"

#include "platform/linux/x11/X11PanelColor.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "shell/tray/TrayDialIcon.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pendril {

XEmbedTrayButton::XEmbedTrayButton(std::unique_ptr<X11TrayColors> trayColors,
                                   const QDBusConnection& bus, Scheduler& scheduler,
                                   std::unique_ptr<X11PanelColor> panel,
                                   std::shared_ptr<X11DockWindows> docks, QObject* parent)
    : StatusButton(parent)
    , m_trayColors(std::move(trayColors))
    , m_tint(m_trayColors.get(), std::move(panel), std::move(docks), bus, scheduler)
{
    // Turns the icon's logical rectangle into X screen pixels: on a screen at ratio 2 with origin
    // (1920,0), a logical rectangle at x 2000 and 22 wide becomes x 1920+160=2080 and 44 wide.
    m_tint.iconPlace = [this]() -> std::optional<QRect> {
        const QRect logical = m_tray.geometry();
        const QScreen* screen = QGuiApplication::screenAt(logical.center());
        // None until the tray has placed the icon, or when no screen holds its centre.
        if (!logical.isValid() || logical.isEmpty() || screen == nullptr) {
            return std::nullopt;
        }
        // Qt keeps a scaled screen's origin and scales the distance from it.
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        const auto device = [ratio](int logicalPixels) {
            return int(std::lround(logicalPixels * ratio));
        };
        return QRect(origin + QPoint(device(logical.x() - origin.x()),
                                     device(logical.y() - origin.y())),
                     QSize(device(logical.width()), device(logical.height())));
    };
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
                    emit clicked();
                }
            });
    connect(&m_tint, &TrayTint::changed, this, &XEmbedTrayButton::showDial);
    // The tray's window hands the tooltip's event to the icon object before it shows the text.
    m_tray.installEventFilter(this);
}

bool XEmbedTrayButton::eventFilter(QObject* watched, QEvent* event)
{
    // Where currentAccessibleText is unset, the tooltip keeps the text last given.
    if (watched == &m_tray && event->type() == QEvent::ToolTip && currentAccessibleText) {
        setAccessibleText(currentAccessibleText());
    }
    return StatusButton::eventFilter(watched, event);
}

XEmbedTrayButton::~XEmbedTrayButton() = default;

void XEmbedTrayButton::setLook(const ButtonLook& look)
{
    m_dial = look.dial;
    showDial();
}

void XEmbedTrayButton::showDial()
{
    if (!m_dial) {
        return;
    }
    const Drawn wanted{*m_dial, m_tint.ink()};
    // The same dial and ink mean the tray already shows this icon, so it is not sent again.
    if (m_drawn == wanted) {
        return;
    }
    m_drawn = wanted;
    m_tray.setIcon(QIcon(new TrayDialIcon(wanted.dial, wanted.ink)));
    // The tray shows nothing until the first icon is set.
    if (!m_tray.isVisible()) {
        m_tray.show();
        // The panel behind the icon can be read once the tray has taken it.
        m_tint.readPanel();
    }
}

void XEmbedTrayButton::setAccessibleText(const QString& text)
{
    if (text != m_tray.toolTip()) {
        m_tray.setToolTip(text);
    }
}

std::optional<TrayAnchor> XEmbedTrayButton::anchor() const
{
    const QRect geometry = m_tray.geometry();
    // An invalid or empty geometry means the tray has not placed the icon yet, so there is no
    // anchor.
    if (geometry.isValid() && !geometry.isEmpty()) {
        return TrayAnchor{geometry, false};
    }
    return std::nullopt;
}

} // namespace pendril
