#include "TrayButton.h"

#include "platform/linux/x11/X11DockWindows.h"
#include "platform/linux/x11/X11PanelColor.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "platform/linux/x11/X11TrayManager.h"
#include "shell/tray/StatusNotifierButton.h"
#include "shell/tray/XEmbedTrayButton.h"

namespace pendril {

TrayButton::TrayButton(std::unique_ptr<StatusNotifierButton> item,
                       std::shared_ptr<X11TrayManager> trayManager, XEmbedMaker makeXEmbed,
                       QObject* parent)
    : StatusButton(parent)
    , m_item(std::move(item))
    , m_trayManager(std::move(trayManager))
    , m_makeXEmbed(std::move(makeXEmbed))
{
    if (m_item) {
        adopt(*m_item);
        connect(m_item.get(), &StatusButton::inTrayChanged, this, &TrayButton::update);
    }
    if (m_trayManager) {
        connect(m_trayManager.get(), &X11TrayManager::changed, this, [this] {
            // A new tray manager gets a new icon: Qt docks an icon only into a tray that runs
            // when it is shown.
            if (m_tray == Tray::xembed) {
                showIn(Tray::none);
            }
            update();
        });
    }
    update();
}

TrayButton::~TrayButton() = default;

std::unique_ptr<TrayButton> TrayButton::system(Scheduler& scheduler)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The panel's colour is read over one connection for every icon; the tray manager reads
    // events, so it keeps one of its own, and the XEmbed icons' colours are asked over that.
    const std::shared_ptr<XcbConnection> panelX11 = XcbConnection::open();
    // Panels that come later are watched over a connection of their own (it reads events).
    const auto docks = std::make_shared<X11DockWindows>(XcbConnection::open());
    std::unique_ptr<StatusNotifierButton> item;
    if (bus.isConnected()) {
        item = std::make_unique<StatusNotifierButton>(bus, scheduler, DialIconFolder::defaultRoot(),
                                                      DialIconFolder::WriteFile{}, panelX11, docks);
    }
    std::shared_ptr<X11TrayManager> manager;
    if (std::shared_ptr<XcbConnection> x = XcbConnection::open()) {
        manager = std::make_shared<X11TrayManager>(std::move(x));
    }
    return std::make_unique<TrayButton>(
        std::move(item), manager, [manager, panelX11, docks, bus, &scheduler] {
            return std::make_unique<XEmbedTrayButton>(
                std::make_unique<X11TrayColors>(manager), bus, scheduler,
                std::make_unique<X11PanelColor>(panelX11), docks);
        });
}

void TrayButton::adopt(StatusButton& button)
{
    // The text of the moment comes from whoever asks this button.
    button.currentAccessibleText = [this] {
        return currentAccessibleText ? currentAccessibleText() : m_text.value_or(QString());
    };
    connect(&button, &StatusButton::clicked, this, &StatusButton::clicked);
    connect(&button, &StatusButton::menuChosenAt, this, &StatusButton::menuChosenAt);
    connect(&button, &StatusButton::clockShownChanged, this, &TrayButton::followClock);
    if (m_look) {
        button.setLook(*m_look);
    }
    if (m_text) {
        button.setAccessibleText(*m_text);
    }
}

void TrayButton::update()
{
    using State = StatusNotifierRegistration::State;
    const State state = m_item ? m_item->registration().state() : State::noWatcher;
    const bool wasInTray = inTray();
    const bool wasReading = trayReading();
    m_reading = state == State::waiting;
    switch (state) {
    case State::shown:
        showIn(Tray::statusNotifier);
        break;
    case State::waiting:
        // Decided once the tray has read the item.
        break;
    case State::noWatcher:
    case State::refused:
        showIn(xembedPossible() ? Tray::xembed : Tray::none);
        break;
    }
    // A change of the tray itself has been told already.
    if (trayReading() != wasReading && inTray() == wasInTray) {
        emit inTrayChanged();
    }
}

bool TrayButton::xembedPossible()
{
    if (!m_trayManager || !m_trayManager->present() || !m_makeXEmbed) {
        return false;
    }
    if (!m_qtTrayIsXEmbed) {
        // Decided for good only once Qt's icon is made: until then the D-Bus tray may yet go.
        // Qt asks the watcher then, and waits for its answer, whether it has a host (its icon is
        // a D-Bus item if so): the icon is made only where the watcher is known to be gone or
        // to have said no, never with the question open.
        const std::optional<bool> host =
            m_item ? m_item->registration().hostRegistered() : std::optional<bool>(false);
        if (!host || *host) {
            return false;
        }
        m_qtTrayIsXEmbed = true;
    }
    return *m_qtTrayIsXEmbed;
}

void TrayButton::showIn(Tray tray)
{
    if (tray == m_tray) {
        return;
    }
    const bool wasInTray = inTray();
    if (tray == Tray::xembed) {
        m_xembed = m_makeXEmbed();
        adopt(*m_xembed);
    } else {
        m_xembed.reset();
    }
    m_tray = tray;
    if (inTray() != wasInTray) {
        emit inTrayChanged();
    }
    followClock();
}

void TrayButton::followClock()
{
    const bool shows = showsClock();
    if (shows != m_showsClock) {
        m_showsClock = shows;
        emit clockShownChanged();
    }
}

bool TrayButton::showsClock() const
{
    switch (m_tray) {
    case Tray::statusNotifier:
        return m_item->showsClock();
    case Tray::xembed:
        return m_xembed->showsClock();
    case Tray::none:
        break;
    }
    return false;
}

void TrayButton::setLook(const ButtonLook& look)
{
    m_look = look;
    // The D-Bus item stays current even while no tray shows it: a tray reads it on taking it.
    if (m_item) {
        m_item->setLook(look);
    }
    if (m_xembed) {
        m_xembed->setLook(look);
    }
}

void TrayButton::setAccessibleText(const QString& text)
{
    m_text = text;
    if (m_item) {
        m_item->setAccessibleText(text);
    }
    if (m_xembed) {
        m_xembed->setAccessibleText(text);
    }
}

std::optional<TrayAnchor> TrayButton::anchor() const
{
    switch (m_tray) {
    case Tray::statusNotifier:
        return m_item->anchor();
    case Tray::xembed:
        return m_xembed->anchor();
    case Tray::none:
        break;
    }
    // The popover finds its place from the pointer then.
    return std::nullopt;
}

void TrayButton::setMenu(QMenu* menu)
{
    if (m_item) {
        m_item->setMenu(menu);
    }
}

} // namespace pendril
