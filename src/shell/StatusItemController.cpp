/*
 * Drives the tray item: a click on the button toggles a popover panel whose view is made at the
 * first opening. A floating panel is placed beside the button and closes when the application
 * stops being active; a click arriving within retoggleGuardMs of that close is swallowed. Other
 * panels open centred once and stay until closed. Redraws of the button are coalesced through a
 * queued updateButton, and the look is only set again when content or dial changed. Callbacks
 * handed to the panel, the button and the WindowCoordinator capture this, so the destructor and
 * releaseButton take them back.
 */
#include "StatusItemController.h"

#include "shell/PopoverPlacement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace pendril {

namespace {

// The timer starts at the first reading, so the first call returns about 0 and later calls count
// from it; the shared_ptr lets every copy of the returned function read the same timer.
StatusItemController::SteadyClock steadyClock()
{
    return [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) {
            timer->start();
        }
        return timer->elapsed();
    };
}

} // namespace

StatusItemController::StatusItemController(Source source, WindowCoordinator& windows,
                                           std::unique_ptr<StatusButton> button,
                                           ContentMaker makeContent, PopoverPanel::Kind kind,
                                           SteadyClock clock, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_windows(windows)
    , m_button(std::move(button))
    , m_panel(std::make_unique<PopoverPanel>(kind))
    , m_makeContent(std::move(makeContent))
    , m_clock(clock ? std::move(clock) : steadyClock())
{
    // The panel's cancel and the coordinator's popoverFrame are called from outside; through the
    // QPointer a call that comes after this controller is gone does nothing.
    QPointer self(this);
    m_panel->onCancel = [self] {
        if (self) {
            self->close();
        }
    };
    // Reports a frame only while the panel shows, so the coordinator sees no popover once it is
    // hidden.
    m_windows.popoverFrame = [self]() -> std::optional<QRect> {
        if (!self || !self->m_panel->isVisible()) {
            return std::nullopt;
        }
        return self->m_panel->frameGeometry();
    };
    // A focus change passes no closing window; a closing main window is passed so panelLevel can
    // leave it out of the decision.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { updateLevel(nullptr); });
    connect(&m_windows, &WindowCoordinator::windowClosing, this,
            [this](QWidget* window) { updateLevel(window); });
    connect(m_button.get(), &StatusButton::clicked, this, &StatusItemController::toggle);
    // Prefers inputsNow and falls back to inputs; with neither set, the label is made from default
    // inputs.
    m_button->currentAccessibleText = [this] {
        const auto& inputs = m_source.inputsNow ? m_source.inputsNow : m_source.inputs;
        return MenuBarLabel::accessibilityLabel(inputs ? inputs() : MenuBarLabel::Inputs{});
    };
    updateButton();
}

StatusItemController::~StatusItemController()
{
    // The coordinator and a released button can outlive this controller, so nothing they keep may
    // still call into it.
    stopWatchingForDismissal();
    if (m_button) {
        m_button->currentAccessibleText = {};
    }
    m_windows.popoverFrame = [] { return std::optional<QRect>(); };
}

// Afterwards m_button is null: panel() still works, but button() and any redraw must not be used,
// which is why this controller must go right after.
std::unique_ptr<StatusButton> StatusItemController::releaseButton()
{
    close();
    m_button->currentAccessibleText = {};
    disconnect(m_button.get(), nullptr, this, nullptr);
    return std::move(m_button);
}

void StatusItemController::open()
{
    // The state is refreshed before the view is made or laid out, so the first frame shows current
    // values.
    if (m_source.refresh) {
        m_source.refresh();
    }
    // A user who never opens the popover never pays for its views.
    if (m_panel->content() == nullptr && m_makeContent) {
        m_panel->setContent(m_makeContent());
    }
    // Layout comes before placement, which reads the panel's size.
    m_panel->layoutContent();
    if (m_panel->kind() == PopoverPanel::Kind::floating) {
        const QRect anchor = m_button->anchor();
        // The screen under the anchor's centre, else the primary screen; with no screen at all the
        // placement gets empty rectangles.
        const QScreen* screen = QGuiApplication::screenAt(anchor.center());
        if (screen == nullptr) {
            screen = QGuiApplication::primaryScreen();
        }
        const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
        const QRect whole = screen != nullptr ? screen->geometry() : QRect();
        m_panel->move(PopoverPlacement::topLeft(anchor, m_panel->size(), available, whole));
    } else if (!m_placedOnce) {
        // An ordinary window opens centred once; after that the user places it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), m_panel->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_panel->move(frame.topLeft());
        }
    }
    // Set for both kinds: a later floating-to-window change would not centre again.
    m_placedOnce = true;
    // Each opening starts floating; updateLevel lowers it when the main window takes the focus.
    m_panel->setLevel(PanelLevel::floating);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    startWatchingForDismissal();
}

void StatusItemController::close()
{
    // Closing a hidden panel does nothing, so repeated dismissals are harmless.
    if (!m_panel->isVisible()) {
        return;
    }
    stopWatchingForDismissal();
    m_panel->hide();
    // The closed popover holds no paint buffer (a megabyte at 1x, four at 2x); opening it again
    // costs a new window, far less than making its views anew.
    m_panel->releaseWindow();
}

void StatusItemController::toggle()
{
    if (m_panel->isVisible()) {
        close();
        return;
    }
    // The timestamp is cleared whether or not the click is swallowed, so only the first click
    // after a loss of focus is guarded. Example: focus lost at 1000 ms, click at 1200 ms: 200 <
    // 300, nothing opens; a click at 1400 ms instead opens.
    const std::optional<qint64> lostFocusAt = std::exchange(m_lostFocusAt, std::nullopt);
    if (lostFocusAt && m_clock() - *lostFocusAt < retoggleGuardMs) {
        return;
    }
    open();
}

void StatusItemController::scheduleUpdate()
{
    // A call already queued covers this one.
    if (m_updatePending) {
        return;
    }
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &StatusItemController::updateButton, Qt::QueuedConnection);
}

void StatusItemController::startWatchingForDismissal()
{
    // Dropping any earlier watch first keeps a second open from connecting twice.
    stopWatchingForDismissal();
    // A window without a tray stays until it is closed: nothing else would bring it back.
    if (m_panel->kind() != PopoverPanel::Kind::floating) {
        return;
    }
    m_activationWatch = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                [this](Qt::ApplicationState state) {
                                    // Any state other than active (inactive, hidden, suspended)
                                    // counts as focus lost.
                                    if (state != Qt::ApplicationActive) {
                                        m_lostFocusAt = m_clock();
                                        close();
                                    }
                                });
}

void StatusItemController::stopWatchingForDismissal()
{
    // Disconnecting an empty connection is harmless, so this is also called when nothing is
    // watched.
    disconnect(m_activationWatch);
    m_activationWatch = {};
}

void StatusItemController::updateLevel(const QWidget* closing)
{
    const QWidget* main = m_windows.window();
    const PanelLevel level = panelLevel(QGuiApplication::focusWindow(), m_panel->windowHandle(),
                                        closing != nullptr ? closing->windowHandle() : nullptr,
                                        main != nullptr ? main->windowHandle() : nullptr);
    m_panel->setLevel(level);
}

void StatusItemController::updateButton()
{
    // Cleared first, so a scheduleUpdate during the redraw queues a new one.
    m_updatePending = false;
    const MenuBarLabel::Inputs inputs =
        m_source.inputs ? m_source.inputs() : MenuBarLabel::Inputs{};
    render(MenuBarLabel::content(inputs), MenuBarLabel::accessibilityLabel(inputs),
           DialGlyph::rounded(MenuBarLabel::glyphState(inputs)));
}

void StatusItemController::render(const MenuBarLabel::Content& content, const QString& label,
                                  const DialGlyph::State& dial)
{
    // The accessible text goes out on every redraw; the button itself decides whether to announce
    // it.
    m_button->setAccessibleText(label);
    // Both lasts start empty, so the first redraw always sets the look.
    if (m_lastContent == content && m_lastDial == dial) {
        return;
    }
    m_lastContent = content;
    m_lastDial = dial;
    m_button->setLook(buttonLook(content, dial));
}

} // namespace pendril
