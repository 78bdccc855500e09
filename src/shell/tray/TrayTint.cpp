#include "TrayTint.h"

#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/portal/PortalSetting.h"
#include "platform/linux/x11/X11PanelColor.h"
#include "platform/linux/x11/X11TrayColors.h"

namespace pendril {

namespace {

// The reads after the first: a panel paints within a second or two of coming up.
constexpr int rereadMs[] = {2000, 8000};
// The first read after the desktop's scheme switched: the panel repaints first, and a burst of
// switches is read once, after the last.
constexpr int afterSchemeMs = 300;

} // namespace

TrayTint::TrayTint(X11TrayColors* trayColors, std::unique_ptr<X11PanelColor> panel,
                   const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_trayColors(trayColors)
    , m_panel(std::move(panel))
{
    m_reread.setSingleShot(true);
    connect(&m_reread, &QTimer::timeout, this, [this] {
        readPanelNow();
        if (--m_rereadsLeft > 0) {
            m_reread.start(rereadMs[std::size(rereadMs) - m_rereadsLeft]);
        }
    });
    if (m_trayColors != nullptr) {
        // A new tray manager: a new panel, perhaps.
        connect(m_trayColors, &X11TrayColors::changed, this, &TrayTint::readPanel);
    }
    if (bus.isConnected()) {
        auto* scheme = new PortalSetting(bus, DesktopSystemServices::appearanceNamespace,
                                         DesktopSystemServices::colorSchemeKey, this);
        connect(scheme, &PortalSetting::answered, this, [this](const QVariant& value) {
            const std::optional<SystemServices::ColorScheme> scheme =
                DesktopSystemServices::fromPortal(value);
            m_darkScheme = scheme
                               ? std::optional<bool>(*scheme == SystemServices::ColorScheme::dark)
                               : std::nullopt;
            update();
            // A switch of the scheme often repaints the panel too.
            readPanelAfterSwitch();
        });
    }
    readPanel();
}

TrayTint::~TrayTint() = default;

void TrayTint::readPanel()
{
    readPanelNow();
    if (m_panel) {
        m_rereadsLeft = int(std::size(rereadMs));
        m_reread.start(rereadMs[0]);
    }
}

void TrayTint::readPanelAfterSwitch()
{
    if (m_panel) {
        // Restarted by each switch; then the usual reads follow.
        m_rereadsLeft = int(std::size(rereadMs)) + 1;
        m_reread.start(afterSchemeMs);
    }
}

void TrayTint::readPanelNow()
{
    if (m_panel) {
        m_panelColor = m_panel->read(iconPlace ? iconPlace() : std::nullopt);
    }
    update();
}

void TrayTint::update()
{
    const DialInk ink =
        DialInk::choose(m_trayColors != nullptr ? m_trayColors->foreground() : std::nullopt,
                        m_panelColor, m_darkScheme);
    if (ink != m_ink) {
        m_ink = ink;
        emit changed();
    }
}

} // namespace pendril
