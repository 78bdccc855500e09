/*
 * Makes the main window on the first bring-forward and places it from the saved geometry, or else
 * centred on the opening screen. Each later bring-forward fits it to its screen, moves it clear of
 * the popover and keeps it inside the free area, then un-minimizes, shows, raises and activates
 * it. Every frame position goes through WindowFrame, so it includes the window manager's frame,
 * and WindowFrame calls back to fit the window again once the real frame is known. The geometry is
 * written to the defaults as base64 text whenever the window closes.
 */
#include "WindowCoordinator.h"

#include "app/AppModel.h"
#include "shell/windows/AppWindowIcon.h"
#include "shell/windows/WindowPlacement.h"

namespace pendril {

namespace {

WindowPlacement::Screen placementScreen(const ScreenArea& screen)
{
    return {ScreenRect::fromTopDown(screen.geometry), ScreenRect::fromTopDown(screen.available)};
}

} // namespace

WindowCoordinator::WindowCoordinator(AppModel& model, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
{
}

WindowCoordinator::~WindowCoordinator() = default;

void WindowCoordinator::show(Pane pane)
{
    m_model.setWindowPane(pane);
    bringForward();
}

void WindowCoordinator::showSettings()
{
    const Pane pane = m_model.windowPane();
    // Only these two panes are replaced; any other selected pane is kept as it is.
    if (pane == Pane::statistics || pane == Pane::whatsNew) {
        m_model.setWindowPane(Pane::general);
    }
    bringForward();
}

void WindowCoordinator::bringForward()
{
    emit bringingForward();
    if (!m_window) {
        // Every helper below reads m_frame, which exists only after makeWindow.
        makeWindow();
    }
    // Sizing comes first so the moves work on the final frame; keepOnScreen runs last so that
    // moving clear of the popover cannot leave the frame outside the free area.
    fitToScreen();
    moveClearOfPopover();
    keepOnScreen();
    // Clears only the minimized bit, so a maximized or full-screen state is kept.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowCoordinator::saveFrame()
{
    if (m_window) {
        // Stored as Latin-1 base64 text, which makeWindow reads back as a QString and decodes.
        m_defaults.setValue(frameKey, QString::fromLatin1(m_window->saveGeometry().toBase64()));
    }
}

void WindowCoordinator::makeWindow()
{
    // The window shows the data as it is, never the empty lists of the first moments before the
    // read is in.
    m_model.awaitData();
    useAppWindowIcon();
    m_window = std::make_unique<MainWindow>(makeEnvironment(m_model, *this));
    connect(m_window.get(), &MainWindow::closing, this, [this] {
        // The window is still shown here, so the saved geometry is the one on screen.
        saveFrame();
        emit windowClosing(m_window.get());
    });

    // Placed before the window manager framed it, the window is fitted again once it has.
    m_frame = new WindowFrame(*m_window, [this] {
        fitToScreen();
        keepOnScreen();
    });

    const auto saved = m_defaults.value(frameKey);
    const QString* text = saved ? std::get_if<QString>(&*saved) : nullptr;
    // A missing, non-text or unrestorable value falls through to the centred placement.
    if (text != nullptr && m_window->restoreGeometry(QByteArray::fromBase64(text->toLatin1()))) {
        return;
    }
    // With no screen at all, the window is left where Qt puts it.
    if (const std::optional<ScreenArea> screen = openingScreen()) {
        const QRect& free = screen->available;
        const QMargins frame = m_frame->margins();
        // For example, a wanted content size of 800x600 with a 30-pixel title bar on a 1000x500
        // free area fits to 800x470 and grows back to an 800x500 frame, centred and then kept
        // inside.
        QRect placed(
            QPoint(),
            WindowPlacement::fittedSize(MainWindow::contentSize, frame, free).grownBy(frame));
        placed.moveCenter(free.center());
        m_frame->moveTo(WindowPlacement::keptInside(placed, free).topLeft());
    }
}

QRect WindowCoordinator::frameRect()
{
    return m_frame->frame();
}

std::optional<ScreenArea> WindowCoordinator::openingScreen()
{
    const QList<ScreenArea> all = screens();
    std::optional<QPoint> at;
    if (const std::optional<QRect> popover = popoverFrame()) {
        at = popover->center();
    } else {
        at = pointer();
    }
    if (at) {
        for (const ScreenArea& screen : all) {
            if (screen.geometry.contains(*at)) {
                return screen;
            }
        }
    }
    // A point that lies on no monitor also falls back to the first one.
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

std::optional<ScreenArea> WindowCoordinator::windowScreen()
{
    return screenHolding(frameRect(), screens());
}

void WindowCoordinator::fitToScreen()
{
    const std::optional<ScreenArea> screen = windowScreen();
    if (!screen) {
        return;
    }
    const QMargins frame = m_frame->margins();
    const QSize fitted = WindowPlacement::fittedSize(m_window->size(), frame, screen->available);
    // The window may get smaller than its content's least size where the screen is: the
    // content then scrolls.
    m_window->setMinimumSize(MainWindow::leastSize().boundedTo(
        WindowPlacement::fittedSize(MainWindow::minimumContentSize, frame, screen->available)));
    if (fitted != m_window->size()) {
        m_window->resize(fitted);
    }
}

void WindowCoordinator::keepOnScreen()
{
    const std::optional<ScreenArea> screen = windowScreen();
    if (!screen) {
        return;
    }
    const QRect frame = frameRect();
    const QRect kept = WindowPlacement::keptInside(frame, screen->available);
    if (kept != frame) {
        m_frame->moveTo(kept.topLeft());
    }
}

void WindowCoordinator::moveClearOfPopover()
{
    const std::optional<QRect> popover = popoverFrame();
    // The first monitor serves as the main screen when none holds the popover; rectangles go
    // through fromTopDown and come back through toTopDown.
    const QList<ScreenArea> all = screens();
    QList<WindowPlacement::Screen> placementScreens;
    for (const ScreenArea& screen : all) {
        placementScreens.append(placementScreen(screen));
    }
    std::optional<WindowPlacement::Screen> mainScreen;
    if (!all.isEmpty()) {
        mainScreen = placementScreen(all.first());
    }
    const auto moved = WindowPlacement::moveClear(
        popover ? std::optional(ScreenRect::fromTopDown(*popover)) : std::nullopt,
        ScreenRect::fromTopDown(frameRect()), placementScreens, mainScreen);
    if (moved) {
        m_frame->moveTo(moved->toTopDown().topLeft().toPoint());
    }
}

} // namespace pendril
