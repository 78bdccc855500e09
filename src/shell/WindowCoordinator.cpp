/*
 * Owns the main window, which is created on first need, and brings it forward on request. A pane
 * change goes to the model first; then the window is made if absent, moved clear of the popover,
 * unminimised, shown, raised and activated. The frame is saved to defaults as base64 when the
 * window closes and is restored when the window is created. Without a usable saved frame, the
 * window is centred on the primary screen.
 */
#include "WindowCoordinator.h"

#include "app/AppModel.h"
#include "shell/AppWindowIcon.h"
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace pendril {

namespace {

WindowPlacement::Screen placementScreen(const QScreen& screen)
{
    // Converts Qt's top-down screen geometry and available area into the ScreenRects that
    // WindowPlacement works in.
    return {ScreenRect::fromTopDown(screen.geometry()),
            ScreenRect::fromTopDown(screen.availableGeometry())};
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
    // Statistics and What's New switch to the general pane; any other pane is kept.
    if (pane == Pane::statistics || pane == Pane::whatsNew) {
        m_model.setWindowPane(Pane::general);
    }
    bringForward();
}

void WindowCoordinator::bringForward()
{
    // Emitted before the window is made, moved or shown, including on the very first call.
    emit bringingForward();
    if (!m_window) {
        makeWindow();
    }
    moveClearOfPopover();
    // Only the minimised flag is cleared, so a maximised or full-screen state is kept.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowCoordinator::saveFrame()
{
    if (m_window) {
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
        saveFrame();
        // The window is not destroyed here, so m_window stays set and the next bringForward reuses
        // it.
        emit windowClosing(m_window.get());
    });

    const auto saved = m_defaults.value(frameKey);
    const QString* text = saved ? std::get_if<QString>(&*saved) : nullptr;
    // A missing, non-string or unrestorable saved frame falls through to centring.
    if (text != nullptr && m_window->restoreGeometry(QByteArray::fromBase64(text->toLatin1()))) {
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), MainWindow::contentSize);
        // A window of contentSize is centred in the available area, which excludes the desktop's
        // panels.
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
}

void WindowCoordinator::moveClearOfPopover()
{
    const std::optional<QRect> popover = popoverFrame();
    QList<WindowPlacement::Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(placementScreen(*screen));
    }
    std::optional<WindowPlacement::Screen> mainScreen;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        mainScreen = placementScreen(*primary);
    }
    // The frame geometry, with decorations, is compared with the popover. Only the result's
    // top-left is applied, so the window keeps its size.
    const auto moved = WindowPlacement::moveClear(
        popover ? std::optional(ScreenRect::fromTopDown(*popover)) : std::nullopt,
        ScreenRect::fromTopDown(m_window->frameGeometry()), screens, mainScreen);
    if (moved) {
        m_window->move(moved->toTopDown().topLeft().toPoint());
    }
}

} // namespace pendril
