#include "TrayTint.h"

#include "platform/Scheduler.h"
#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/portal/PortalSetting.h"
#include "platform/linux/x11/X11DockWindows.h"
#include "platform/linux/x11/X11PanelColor.h"
#include "platform/linux/x11/X11TrayColors.h"

namespace pendril {

namespace {

// The reads after the first: a panel paints within a second or two of coming up.
constexpr double rereadSeconds[] = {2, 8};
// The first read after the desktop's scheme switched: the panel repaints first, and a burst of
// switches is read once, after the last.
constexpr double afterSchemeSeconds = 0.3;

} // namespace

TrayTint::TrayTint(X11TrayColors* trayColors, std::unique_ptr<X11PanelColor> panel,
                   std::shared_ptr<X11DockWindows> docks, const QDBusConnection& bus,
                   Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_trayColors(trayColors)
    , m_panel(std::move(panel))
    , m_docks(std::move(docks))
    , m_scheduler(scheduler)
{
    if (m_docks) {
        // A panel whose window maps after the tray took the icon (a slow login): read it then.
        connect(m_docks.get(), &X11DockWindows::changed, this, &TrayTint::readPanel);
    }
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

TrayTint::~TrayTint()
{
    m_scheduler.cancel(m_reread);
}

void TrayTint::readPanel()
{
    readPanelNow();
    if (m_panel) {
        rereadAfter(rereadSeconds[0], 1);
    }
}

void TrayTint::readPanelAfterSwitch()
{
    if (m_panel) {
        // Restarted by each switch; then the usual reads follow.
        rereadAfter(afterSchemeSeconds, 0);
    }
}

void TrayTint::rereadAfter(double seconds, std::size_t next)
{
    m_scheduler.cancel(m_reread);
    m_reread = m_scheduler.schedule(seconds, this, [this, next] {
        m_reread = 0;
        readPanelNow();
        if (next < std::size(rereadSeconds)) {
            rereadAfter(rereadSeconds[next], next + 1);
        }
    });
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
