#include "StatusItemController.h"

#include "shell/popover/PopoverPlacement.h"
#include "shell/screens/DesktopScreens.h"
#include "shell/windows/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace pendril {

namespace {

StatusItemController::SteadyClock steadyClock()
{
    return [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) {
            timer->start();
        }
        return timer->elapsed();
    };
}

StatusItemController::Desktop completed(StatusItemController::Desktop desktop)
{
    if (!desktop.clock) {
        desktop.clock = steadyClock();
    }
    if (!desktop.pointer) {
        desktop.pointer = []() -> std::optional<QPoint> { return QCursor::pos(); };
    }
    if (!desktop.screens) {
        desktop.screens = desktopScreens;
    }
    return desktop;
}

} // namespace

StatusItemController::StatusItemController(Source source, WindowCoordinator& windows,
                                           std::unique_ptr<StatusButton> button,
                                           ContentMaker makeContent, PopoverPanel::Kind kind,
                                           Desktop desktop, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_windows(windows)
    , m_button(std::move(button))
    , m_panel(std::make_unique<PopoverPanel>(kind))
    , m_makeContent(std::move(makeContent))
    , m_desktop(completed(std::move(desktop)))
    , m_dismissal(m_desktop.clock)
{
    QPointer self(this);
    if (m_panel->kind() == PopoverPanel::Kind::ordinaryWindow) {
        // Placed before the window manager framed it, the window is placed again once it has.
        m_windowFrame = new WindowFrame(*m_panel, [self] {
            if (self && self->m_panel->isVisible()) {
                self->placeWindow();
            }
        });
    }
    m_panel->onCancel = [self] {
        if (self) {
            self->close();
        }
    };
    // However the panel left the screen.
    connect(m_panel.get(), &PopoverPanel::shownChanged, this, [this](bool shown) {
        if (!shown) {
            m_following.reset();
        }
    });
    m_windows.popoverFrame = [self]() -> std::optional<QRect> {
        if (!self || !self->m_panel->isVisible()) {
            return std::nullopt;
        }
        return self->m_panel->frameGeometry();
    };
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { updateLevel(nullptr); });
    connect(&m_windows, &WindowCoordinator::windowClosing, this, [this](QWidget* window) {
        updateLevel(window);
        // The desktop would leave no window active: the open panel takes the focus back, so
        // the keyboard and a screen reader are where the user was before the window opened.
        if (m_panel->isVisible()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_panel->isVisible()) {
                        m_panel->raise();
                        m_panel->activateWindow();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    connect(m_button.get(), &StatusButton::clicked, this, &StatusItemController::toggle);
    // The tray's answer may come while the window is open: it becomes the popover's, or, with no
    // tray after all, a window that stays.
    connect(m_button.get(), &StatusButton::inTrayChanged, this, [this] {
        if (m_panel->isVisible() && m_windowFrame != nullptr &&
            windowForPopover() != m_openedForPopover) {
            placeWindow();
            startWatchingForDismissal();
        }
    });
    connect(m_button.get(), &StatusButton::menuChosenAt, this,
            [this](quint32 userTime) { m_menuTime = userTime; });
    if (m_desktop.presses) {
        connect(m_desktop.presses.get(), &MouseDownMonitor::mouseDown, this,
                &StatusItemController::pressed);
    }
    if (m_desktop.activations) {
        connect(m_desktop.activations.get(), &ActivationMonitor::activeWindowChanged, this,
                &StatusItemController::activated);
    }
    connect(&m_windows, &WindowCoordinator::bringingForward, this, [this] {
        // A window without a tray stays: nothing else would bring it back. The window that
        // stands for the popover beside a tray (native Wayland) goes, as the popover does.
        if ((m_desktop.stackedByCompositor && m_panel->kind() == PopoverPanel::Kind::floating) ||
            windowForPopover()) {
            close();
        }
    });
    m_button->currentAccessibleText = [this] {
        const auto& inputs = m_source.inputsNow ? m_source.inputsNow : m_source.inputs;
        return MenuBarLabel::accessibilityLabel(inputs ? inputs() : MenuBarLabel::Inputs{});
    };
    updateButton();
}

StatusItemController::~StatusItemController()
{
    stopWatchingForDismissal();
    if (m_button) {
        m_button->currentAccessibleText = {};
    }
    m_windows.popoverFrame = [] { return std::optional<QRect>(); };
}

std::unique_ptr<StatusButton> StatusItemController::releaseButton()
{
    close();
    m_button->currentAccessibleText = {};
    disconnect(m_button.get(), nullptr, this, nullptr);
    return std::move(m_button);
}

void StatusItemController::open()
{
    openFrom(false);
}

PopoverAnchor::Resolved StatusItemController::placeFor(bool fromItem)
{
    const QList<ScreenArea> screens = m_desktop.screens();
    const std::optional<TrayAnchor> tray = m_button->anchor();
    // A host's point in the screen's pixels is that of the last click; the origin is a
    // keyboard's activation, which says nothing of the place.
    const bool keyboard = tray && tray->devicePixels && tray->rect.topLeft() == QPoint(0, 0);
    if (fromItem && !keyboard) {
        const PopoverAnchor::Resolved where =
            PopoverAnchor::resolve(tray, m_desktop.pointer(), screens);
        m_itemPlace = where.anchor;
        return where;
    }
    // The icon's own geometry (an XEmbed tray) is always good.
    if (tray && !tray->devicePixels) {
        return PopoverAnchor::resolve(tray, std::nullopt, screens);
    }
    if (m_itemPlace) {
        for (const ScreenArea& screen : screens) {
            if (screen.geometry.contains(m_itemPlace->center())) {
                return {*m_itemPlace, screen};
            }
        }
    }
    return PopoverAnchor::resolve(std::nullopt, std::nullopt, screens);
}

void StatusItemController::openFrom(bool fromItem)
{
    if (m_source.refresh) {
        m_source.refresh();
    }
    // A user who never opens the popover never pays for its views.
    if (m_panel->content() == nullptr && m_makeContent) {
        m_panel->setContent(m_makeContent());
    }
    if (m_panel->kind() == PopoverPanel::Kind::floating) {
        const PopoverAnchor::Resolved where = placeFor(fromItem);
        const QRect& available = where.screen.available;
        // Never past the free area: a shorter screen gets a shorter panel, its list scrolling.
        m_panel->setHeightLimit(available.isEmpty()
                                    ? std::nullopt
                                    : std::optional<int>(PopoverPlacement::heightLimit(
                                          where.anchor, available, where.screen.geometry)));
        m_panel->layoutContent();
        m_panel->move(PopoverPlacement::topLeft(where.anchor, m_panel->size(), available,
                                                where.screen.geometry));
    } else {
        placeWindow();
    }
    m_placedOnce = true;
    m_dismissal.opened();
    // Before the panel shows, so the desktop tells the app in front before the panel takes it.
    // Only a popover: a window may stay open for hours, and following costs.
    if (!m_following && m_source.follow && m_panel->kind() == PopoverPanel::Kind::floating) {
        m_following = m_source.follow();
    }
    m_panel->setLevel(PanelLevel::floating);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    // Opened from the tray's menu over the bus, the toolkit knows no time of the user's choice
    // and asks the focus with an older one, which a window manager may refuse.
    if (const std::optional<quint32> userTime = std::exchange(m_menuTime, std::nullopt)) {
        askFocusAt(*userTime);
    }
    startWatchingForDismissal();
}

void StatusItemController::askFocusAt(quint32 userTime)
{
    if (!m_desktop.activations) {
        return;
    }
    QWindow* window = m_panel->windowHandle();
    if (window != nullptr && window->isExposed()) {
        m_desktop.activations->activate(m_panel->winId(), userTime);
        return;
    }
    m_focusTime = userTime;
    if (window != nullptr) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* window = m_panel->windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        if (const std::optional<quint32> userTime = std::exchange(m_focusTime, std::nullopt);
            userTime && m_panel->isVisible()) {
            m_desktop.activations->activate(m_panel->winId(), *userTime);
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusItemController::placeWindow()
{
    const QMargins frame = m_windowFrame->margins();
    const QList<ScreenArea> screens = m_desktop.screens();
    QRect placed = m_windowFrame->frame();
    // An ordinary window opens centred on the primary screen once; after that the user places
    // it, and it is only kept on the screen it is on.
    const std::optional<ScreenArea> screen =
        m_placedOnce ? screenHolding(placed, screens)
                     : (screens.isEmpty() ? std::nullopt : std::optional(screens.first()));
    if (!screen) {
        m_panel->layoutContent();
        return;
    }
    // The frame too fits in the free area: a short screen gets a shorter window, its list
    // scrolling as the popover's does, and a narrow one a narrower window, scrolling sideways.
    const QRect& free = screen->available;
    m_panel->setHeightLimit(std::max(1, free.height() - frame.top() - frame.bottom()));
    m_panel->setWidthLimit(std::max(1, free.width() - frame.left() - frame.right()));
    // Of a fixed size, a tiling compositor floats it at that size rather than fill a tile. It
    // decides when the window maps, which may be before the tray has read the item.
    m_openedForPopover = windowForPopover();
    m_panel->setFixedToContent(m_openedForPopover);
    m_panel->layoutContent();
    placed.setSize(m_panel->size().grownBy(frame));
    if (!m_placedOnce) {
        placed.moveCenter(free.center());
    }
    m_windowFrame->moveTo(WindowPlacement::keptInside(placed, free).topLeft());
}

void StatusItemController::close()
{
    if (!m_panel->isVisible()) {
        return;
    }
    stopWatchingForDismissal();
    if (m_cover) {
        m_cover->uncover();
    }
    m_panel->hide();
    // The closed popover holds no paint buffer (a megabyte at 1x, four at 2x); opening it again
    // costs a new window, far less than making its views anew.
    m_panel->releaseWindow();
}

void StatusItemController::toggle()
{
    if (m_panel->isVisible()) {
        // Under the main window the panel looks closed to the user, who clicks to see it.
        if (m_dismissal.behindMainWindow()) {
            openFrom(true);
            m_dismissal.broughtForward();
        } else {
            close();
        }
        return;
    }
    // The press of this click may have come and not been heard yet: it ends the guard below.
    if (m_desktop.presses && m_dismissal.awaitingPress()) {
        m_desktop.presses->readPending();
    }
    const bool opens = m_dismissal.clickOpens();
    if (m_desktop.presses) {
        m_desktop.presses->setWatching(false);
    }
    if (opens) {
        openFrom(true);
    }
}

void StatusItemController::pressed()
{
    if (!m_panel->isVisible()) {
        m_dismissal.pressedWhileClosed();
        m_desktop.presses->setWatching(false);
        return;
    }
    // A press in one of the program's own windows (the panel, its menus, the main window) is
    // not elsewhere; nor is one whose place is unknown.
    const std::optional<QPoint> at = m_desktop.pointer();
    if (!at || QApplication::topLevelAt(*at) != nullptr || !m_dismissal.pressCloses()) {
        return;
    }
    const bool guarded = m_dismissal.closingForPress();
    close();
    // Closing stopped the watch; the guard needs the next press.
    if (guarded) {
        m_desktop.presses->setWatching(true);
    }
}

void StatusItemController::activated(quint64 window)
{
    if (!m_panel->isVisible()) {
        return;
    }
    // The program's own windows (the panel, the main window, its dialogs) are not elsewhere.
    const QWindowList own = QGuiApplication::topLevelWindows();
    const bool ours = window != 0 && std::any_of(own.begin(), own.end(), [window](QWindow* w) {
                          return w->handle() != nullptr && quint64(w->winId()) == window;
                      });
    if (ours) {
        m_dismissal.ownWindowActive();
    } else if (m_dismissal.activationCloses(window)) {
        lostFocus();
    }
}

void StatusItemController::lostFocus()
{
    m_dismissal.closingForFocusLoss();
    close();
}

void StatusItemController::scheduleUpdate()
{
    if (m_updatePending) {
        return;
    }
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &StatusItemController::updateButton, Qt::QueuedConnection);
}

bool StatusItemController::windowForPopover() const
{
    return m_panel->kind() == PopoverPanel::Kind::ordinaryWindow &&
           (m_button->inTray() || m_button->trayReading());
}

void StatusItemController::startWatchingForDismissal()
{
    stopWatchingForDismissal();
    // A window without a tray stays until it is closed: nothing else would bring it back.
    if (m_panel->kind() != PopoverPanel::Kind::floating && !windowForPopover()) {
        return;
    }
    m_activationWatch = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                [this](Qt::ApplicationState state) {
                                    if (state == Qt::ApplicationActive) {
                                        m_dismissal.ownWindowActive();
                                    } else if (m_dismissal.focusLossCloses()) {
                                        lostFocus();
                                    }
                                });
    if (m_desktop.activations) {
        m_desktop.activations->setWatching(true);
    }
    if (m_desktop.coverDesktop) {
        if (!m_cover) {
            m_cover = std::make_unique<DesktopCover>();
            connect(m_cover.get(), &DesktopCover::pressed, this, &StatusItemController::close);
        }
        m_cover->cover();
    }
    if (m_desktop.presses) {
        m_desktop.presses->setWatching(true);
    }
}

void StatusItemController::stopWatchingForDismissal()
{
    disconnect(m_activationWatch);
    m_activationWatch = {};
    if (m_desktop.activations) {
        m_desktop.activations->setWatching(false);
    }
    if (m_desktop.presses) {
        m_desktop.presses->setWatching(false);
    }
}

void StatusItemController::updateLevel(const QWidget* closing)
{
    QWidget* main = m_windows.window();
    const PanelLevel was = m_panel->level();
    const PanelLevel level = panelLevel(QGuiApplication::focusWindow(), m_panel->windowHandle(),
                                        closing != nullptr ? closing->windowHandle() : nullptr,
                                        main != nullptr ? main->windowHandle() : nullptr);
    m_panel->setLevel(level);
    // A window manager may keep the panel's place in the stack when it stops floating (GNOME's
    // does), over the main window that has just taken the focus: that window comes in front.
    if (was == PanelLevel::floating && level == PanelLevel::normal && main != nullptr) {
        main->raise();
    }
    // What was in front when the focus last was in the program (or the main window closed):
    // a focus gone elsewhere leaves it as it was.
    if (closing != nullptr || QGuiApplication::focusWindow() != nullptr) {
        m_dismissal.setBehindMainWindow(level == PanelLevel::normal);
    }
}

void StatusItemController::updateButton()
{
    m_updatePending = false;
    const MenuBarLabel::Inputs inputs =
        m_source.inputs ? m_source.inputs() : MenuBarLabel::Inputs{};
    render(MenuBarLabel::content(inputs), MenuBarLabel::accessibilityLabel(inputs),
           DialGlyph::rounded(MenuBarLabel::glyphState(inputs)));
}

void StatusItemController::render(const MenuBarLabel::Content& content, const QString& label,
                                  const DialGlyph::State& dial)
{
    m_button->setAccessibleText(label);
    if (m_lastContent == content && m_lastDial == dial) {
        return;
    }
    m_lastContent = content;
    m_lastDial = dial;
    m_button->setLook(buttonLook(content, dial));
}

} // namespace pendril
