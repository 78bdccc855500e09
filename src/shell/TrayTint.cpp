/*
 * Chooses the dial's colour and its contrasting edge, and emits changed only when either of them
 * differs from before. It recomputes on construction, on each change of the XEmbed tray's colours
 * and on each answer from the portal's colour-scheme setting. A colour given by the tray wins and
 * drops the edge.
 */
#include "TrayTint.h"

#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/PortalSetting.h"
#include "platform/linux/X11TrayColors.h"

namespace pendril {

TrayTint::TrayTint(X11TrayColors* trayColors, const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_trayColors(trayColors)
{
    if (m_trayColors != nullptr) {
        connect(m_trayColors, &X11TrayColors::changed, this, &TrayTint::update);
    }
    if (bus.isConnected()) {
        // The setting is a child of this object, so Qt deletes it along with the tint.
        auto* scheme = new PortalSetting(bus, DesktopSystemServices::appearanceNamespace,
                                         DesktopSystemServices::colorSchemeKey, this);
        connect(scheme, &PortalSetting::answered, this, [this](const QVariant& value) {
            const std::optional<SystemServices::ColorScheme> scheme =
                DesktopSystemServices::fromPortal(value);
            // An answer fromPortal cannot map clears the scheme, which then counts as light again.
            m_darkScheme = scheme
                               ? std::optional<bool>(*scheme == SystemServices::ColorScheme::dark)
                               : std::nullopt;
            update();
        });
    }
    update();
}

void TrayTint::update()
{
    // With a dark scheme the colour is onDark and the edge onLight. With a light or unknown scheme
    // it is the other way round.
    const bool dark = m_darkScheme.value_or(false);
    QColor color = dark ? onDark : onLight;
    std::optional<QColor> edge = dark ? onLight : onDark;
    if (m_trayColors != nullptr) {
        if (const std::optional<QColor> tray = m_trayColors->foreground()) {
            color = *tray;
            edge.reset();
        }
    }
    if (color != m_color || edge != m_edge) {
        m_color = color;
        m_edge = edge;
        emit changed();
    }
}

} // namespace pendril
