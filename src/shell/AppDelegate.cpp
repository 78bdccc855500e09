#include "AppDelegate.h"

#include "app/FocusAids.h"
#include "core/base/ApplicationQuit.h"
#include "core/base/Log.h"
#include "platform/ActivationMonitor.h"
#include "platform/FrontAppSource.h"
#include "platform/MouseDownMonitor.h"
#include "platform/linux/x11/X11WindowState.h"
#include "shell/SystemMotionPreference.h"
#include "shell/tray/TrayMenu.h"
#include "shell/windows/AppWindowIcon.h"
#include "ui/look/LookStyle.h"
#include "ui/popover/PopoverView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWindow>

namespace pendril {

AppDelegate::AppDelegate(AppEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_defaults(environment.defaults)
    , m_motion(std::make_unique<SystemMotionPreference>(environment.systemServices))
    , m_model(std::make_unique<AppModel>(std::move(environment)))
{
    // Every widget, menu and dialog is drawn by the look's style, whatever style the desktop set.
    LookStyle::apply();
}

AppDelegate::~AppDelegate()
{
    // The tray item and its panel go before the windows and the state they show.
    m_statusItem.reset();
    m_windows.reset();
}

WindowCoordinator& AppDelegate::windows()
{
    if (!m_windows) {
        m_windows = std::make_unique<WindowCoordinator>(*m_model, *m_defaults);
    }
    return *m_windows;
}

void AppDelegate::applicationDidFinishLaunching(std::unique_ptr<StatusButton> button,
                                                bool placesWindows, bool stacksAsAsked)
{
    m_placesWindows = placesWindows;
    m_stacksAsAsked = stacksAsAsked;
    AppModel& model = *m_model;
    m_trayMenu = TrayMenu::make(model.updater(), &windows(), [this] {
        if (m_statusItem) {
            m_statusItem->open();
        }
    });
    button->setMenu(m_trayMenu.get());
    StatusButton& item = *button;
    makeStatusItem(placesWindows ? PopoverPanel::Kind::floating
                                 : PopoverPanel::Kind::ordinaryWindow,
                   std::move(button));
    connect(&item, &StatusButton::inTrayChanged, this, &AppDelegate::followTray);
    installShortcuts();

    QPointer self(this);
    model.showWhatsNewAfterUpdate = [self] {
        if (self) {
            self->windows().show(Pane::whatsNew);
        }
    };
    // What needs the data runs once it is in, after the tray is up: the daily backup, the release
    // notes and the notice of a recovery.
    if (model.isDataLoaded()) {
        afterDataLoaded();
    } else {
        connect(&model, &AppModel::dataLoaded, this, &AppDelegate::afterDataLoaded,
                Qt::SingleShotConnection);
    }
    if (!placesWindows) {
        Log::line(QStringLiteral("running on Wayland without XWayland, where the popover can't be "
                                 "placed under the tray: the popover is a window"));
    }
    if (!item.inTray()) {
        // At login the panel often starts after the program: give it time before the window.
        m_trayGrace = model.scheduler().schedule(trayGraceSeconds, this, [this] {
            m_trayGrace.reset();
            if (!m_statusItem->button().inTray()) {
                Log::line(QStringLiteral("no system tray: showing Pendril as a window"));
                if (m_statusItem->panel().kind() != PopoverPanel::Kind::ordinaryWindow) {
                    remakeStatusItem(PopoverPanel::Kind::ordinaryWindow);
                }
                m_statusItem->open();
            }
        });
    }
}

void AppDelegate::makeStatusItem(PopoverPanel::Kind kind, std::unique_ptr<StatusButton> button)
{
    AppModel& model = *m_model;
    StatusItemController::Source source{
        [&model] {
            model.backUpDaily();
            model.rollOverDay();
            model.tick();
            if (FocusAids* aids = model.focusAids()) {
                aids->refreshCalendar();
            }
        },
        [&model] { return MenuBarLabel::inputs(model); },
        [&model] { return MenuBarLabel::inputs(model, model.clock()()); }};
    if (FocusAids* aids = model.focusAids(); aids != nullptr && aids->frontApps() != nullptr) {
        source.follow = [apps = QPointer<FrontAppSource>(aids->frontApps())] {
            return apps ? apps->follow() : nullptr;
        };
    }
    StatusItemController::Desktop desktop{};
    // A click on a panel or on the bare desktop moves the focus under few window managers: the
    // popover hears of presses from the X server itself. Through XWayland no press on a Wayland
    // window reaches it, and a window that never had the focus sees no focus change: the
    // window manager's record of the active window tells of a click on any other window.
    if (kind == PopoverPanel::Kind::floating) {
        desktop.presses = makeSystemMouseDownMonitor();
        desktop.activations = makeSystemActivationMonitor();
    }
    desktop.stackedByCompositor = !m_stacksAsAsked;
    // Through XWayland a click on the bare desktop reaches no X client and, under GNOME and KWin,
    // moves no focus; their window managers keep a desktop window of ours under all others.
    desktop.coverDesktop = desktop.stackedByCompositor && desktop.activations != nullptr &&
                           X11WindowState::knowsDesktopWindows();
    m_statusItem = std::make_unique<StatusItemController>(
        std::move(source), windows(), std::move(button),
        [this, &model] {
            // Opened in the first moments, it waits for the read rather than show the empty lists
            // and a zero streak, then the figures.
            model.awaitData();
            useAppWindowIcon();
            return new PopoverView(model, &windows(), m_motion.get());
        },
        kind, std::move(desktop));
    watchLabelInputs();
    reportClockDemand();
}

void AppDelegate::remakeStatusItem(PopoverPanel::Kind kind)
{
    std::unique_ptr<StatusButton> button = m_statusItem->releaseButton();
    m_statusItem.reset();
    makeStatusItem(kind, std::move(button));
}

void AppDelegate::followTray()
{
    if (!m_statusItem->button().inTray()) {
        return;
    }
    if (m_trayGrace) {
        m_model->scheduler().cancel(*m_trayGrace);
        m_trayGrace.reset();
    }
    if (m_placesWindows && m_statusItem->panel().kind() == PopoverPanel::Kind::ordinaryWindow) {
        Log::line(QStringLiteral("a system tray appeared: Pendril moves into it"));
        remakeStatusItem(PopoverPanel::Kind::floating);
    }
}

void AppDelegate::afterDataLoaded()
{
    AppModel& model = *m_model;
    model.backUpDaily();
    model.showWhatsNewIfUpdated();
    if (const std::optional<QString>& notice = model.recoveryNotice()) {
        model.notifier().notifyDataNotice(model.unrecoveredData()
                                              ? QStringLiteral("Pendril couldn't read your data")
                                              : QStringLiteral("Pendril restored your data"),
                                          *notice);
    }
    if (const std::optional<QString>& notice = model.settingsNotice()) {
        model.notifier().notifySettingsNotice(*notice);
    }
    // Reading the history and writing the day's backup freed far more than the program keeps.
    model.returnFreedMemory();
}

void AppDelegate::applicationShouldHandleReopen()
{
    // Says in the journal why a launch started no process of its own.
    Log::line(QStringLiteral("a launch asked for Pendril: opening the popover"));
    if (m_statusItem) {
        m_statusItem->open();
    }
}

void AppDelegate::installShortcuts()
{
    // The popover's keys belong to the popover's view. The main window gets the settings and
    // quit keys of its own once it exists; it can only have the focus after that.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        QWidget* window = m_windows ? m_windows->window() : nullptr;
        if (window == nullptr || m_mainWindowKeys == window) {
            return;
        }
        m_mainWindowKeys = window;
        auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), window);
        connect(settings, &QShortcut::activated, this, [this] { windows().showSettings(); });
        auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
        connect(quit, &QShortcut::activated, qApp, [] { quitApplication(); });
    });
}

void AppDelegate::reportClockDemand()
{
    // While a phase runs the program wakes for what shows: the tray's dial steps, its clock
    // where the tray shows it, and the open popover's seconds.
    ClockDemand& demand = m_model->clockDemand();
    StatusButton& button = m_statusItem->button();
    PopoverPanel& panel = m_statusItem->panel();
    demand.setDialSteps(DialGlyph::steps);
    demand.setShowsSeconds(&button, button.showsClock());
    // The button outlives a controller that is made anew; the connection goes with this one.
    connect(&button, &StatusButton::clockShownChanged, m_statusItem.get(),
            [&demand, &button] { demand.setShowsSeconds(&button, button.showsClock()); });
    connect(&panel, &PopoverPanel::shownChanged, &demand,
            [&demand, &panel](bool shown) { demand.setShowsSeconds(&panel, shown); });
}

void AppDelegate::watchLabelInputs()
{
    StatusItemController* item = m_statusItem.get();
    MenuBarLabel::watch(*m_model, item, [item] { item->scheduleUpdate(); });
}

} // namespace pendril
