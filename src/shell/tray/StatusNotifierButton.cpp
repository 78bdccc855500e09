#include "StatusNotifierButton.h"

#include "core/base/Log.h"
#include "platform/linux/x11/X11PanelColor.h"
#include "shell/tray/DBusMenuExporter.h"
#include "shell/tray/DialIconFile.h"
#include "shell/tray/StatusNotifierItem.h"
#include "shell/tray/TrayDialIcon.h"

#include <QDBusError>

namespace pendril {

namespace {

// The digits of a clock text, each one masked: what changes from second to second.
QString withoutDigits(const QString& text)
{
    QString masked = text;
    for (QChar& c : masked) {
        if (c.isDigit()) {
            c = u'0';
        }
    }
    return masked;
}

} // namespace

StatusNotifierButton::StatusNotifierButton(const QDBusConnection& bus, Scheduler& scheduler,
                                           QString iconRoot, DialIconFolder::WriteFile writeIcon,
                                           std::shared_ptr<XcbConnection> x11,
                                           std::shared_ptr<X11DockWindows> docks, QObject* parent)
    : StatusButton(parent)
    , m_bus(bus)
    , m_service(bus.baseService())
    , m_scheduler(scheduler)
    , m_icons(std::move(iconRoot), std::move(writeIcon))
    , m_tint(nullptr, std::make_unique<X11PanelColor>(std::move(x11)), std::move(docks), bus,
             scheduler)
    , m_item(std::make_unique<StatusNotifierItem>(m_icons.root()))
{
    m_item->makePixmaps = [this] { return pixmaps(); };
    m_item->toolTipTitle = [this] { return toolTipTitle(); };
    m_item->onActivate = [this](std::optional<QPoint> point) {
        m_clickPoint = point;
        // Known to be in the tray before the click is answered: what opens depends on it.
        m_registration->clickedByHost();
        emit clicked();
    };
    // Whole from the start, menu and label included: a host that looks for items on the bus
    // when it starts (GNOME Shell's extension) may read this one before it registers, and drops
    // it for good when it finds a part missing.
    if (!m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                              StatusNotifierItem::exportFlags(m_exportsMenuAndLabel))) {
        Log::line(QStringLiteral("could not put the tray item on the session bus: ") +
                  m_bus.lastError().message());
    }
    m_registration =
        new StatusNotifierRegistration(m_bus, StatusNotifierItem::path, scheduler, this);
    // Another host may or may not show the label and the menu; it reads the item after this.
    // Exported anew only when that changes: a host reading the item meanwhile would find
    // nothing there and drop it.
    connect(m_registration, &StatusNotifierRegistration::hostFound, this, [this] {
        const bool menuAndLabel = m_registration->hostShowsLabels();
        if (menuAndLabel != m_exportsMenuAndLabel) {
            m_exportsMenuAndLabel = menuAndLabel;
            m_bus.unregisterObject(StatusNotifierItem::path);
            m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                                 StatusNotifierItem::exportFlags(menuAndLabel));
        }
        // GTK's icon themes (the indicator panels) list the folder once and never see a
        // file added later: every name a host may be given has its file before the first. Until
        // then the host gets pictures.
        if (!m_registration->hostWantsPictures()) {
            m_icons.writeAll();
            m_icons.whenWritten([this] { show(); });
        }
        show();
    });
    // The Ayatana panels draw icons by name only: the item registers once every file it may
    // name is there.
    m_registration->prepareForHost = [this](std::function<void()> ready) {
        if (m_registration->hostReadsLabelWithIcon()) {
            m_icons.whenWritten(std::move(ready));
        } else {
            ready();
        }
    };
    connect(m_registration, &StatusNotifierRegistration::stateChanged, this,
            &StatusButton::inTrayChanged);
    // A panel that has just taken the item can be read now.
    connect(m_registration, &StatusNotifierRegistration::stateChanged, &m_tint, [this] {
        if (inTray()) {
            m_tint.readPanel();
        }
    });
    // Hosts that draw the pictures take the new colour with the next icon; a panel read anew may
    // also say whether the host gets pictures or the name.
    connect(&m_tint, &TrayTint::changed, this, [this] {
        show();
        emit m_item->NewIcon();
    });
}

StatusNotifierButton::~StatusNotifierButton()
{
    m_bus.unregisterObject(StatusNotifierItem::path);
    if (m_menu) {
        m_bus.unregisterObject(menuPath);
    }
}

QString StatusNotifierButton::labelGuide(const QString& label)
{
    return withoutDigits(label);
}

bool StatusNotifierButton::inTray() const
{
    return m_registration->state() == StatusNotifierRegistration::State::shown;
}

bool StatusNotifierButton::trayReading() const
{
    return m_registration->state() == StatusNotifierRegistration::State::waiting;
}

void StatusNotifierButton::setMenu(QMenu* menu)
{
    if (m_menu) {
        m_bus.unregisterObject(menuPath);
    }
    m_menu = std::make_unique<DBusMenuExporter>(menu);
    if (!m_bus.registerObject(menuPath, m_menu.get(),
                              QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportScriptableSlots |
                                  QDBusConnection::ExportScriptableSignals)) {
        Log::line(QStringLiteral("could not put the tray item's menu on the session bus: ") +
                  m_bus.lastError().message());
        m_menu.reset();
        return;
    }
    // A panel reads the menu when it puts the item up.
    connect(m_menu.get(), &DBusMenuExporter::layoutRead, m_registration,
            &StatusNotifierRegistration::menuReadBy);
    connect(m_menu.get(), &DBusMenuExporter::clickedAt, this, &StatusButton::menuChosenAt);
    m_item->setMenu(QDBusObjectPath(menuPath));
}

void StatusNotifierButton::setLook(const ButtonLook& look)
{
    m_look = look;
    show();
}

void StatusNotifierButton::show()
{
    if (!m_look) {
        return;
    }
    const std::optional<DialInk> ink = fixedInk();
    // Until the set in that colour is whole, the host keeps the symbolic one.
    if (ink && m_icons.writeAllIn(*ink)) {
        m_icons.whenWritten([this] { show(); });
    }
    // The host draws the label in the theme's colour too, which would not read there: the clock
    // then goes where no label shows it.
    const bool labels = m_registration->hostShowsLabels() && !ink;
    const QString label = labels ? m_look->title : QString();
    // Without a label beside it the dial always shows: an empty item would say nothing.
    const bool dial = m_look->image.has_value() || label.isEmpty();
    const std::optional<QString> inked =
        ink && dial ? m_icons.inkedIconFor(m_look->dial, *ink) : std::nullopt;
    const std::optional<QString> icon = inked  ? inked
                                        : dial ? m_icons.iconFor(m_look->dial)
                                               : m_icons.blankIcon();
    // What is drawn, whether by its name or, without an icon folder, in pictures only.
    const QString drawing = inked  ? *inked
                            : dial ? DialIconFile::iconName(m_look->dial)
                                   : QStringLiteral("blank");
    const QString folder = m_icons.themePath(inked ? ink : std::nullopt);
    bool iconChanged = drawing != m_drawingShown;
    // A step of the running dial waits while the last one is fresh; a new style or drift dot,
    // or another folder, shows at once.
    const bool onlyStepped = dial && m_showsDial && m_look->dial.style == m_dialShown.style &&
                             m_look->dial.drifting == m_dialShown.drifting &&
                             folder == m_item->iconThemePath();
    if (iconChanged && onlyStepped && m_stepHeld) {
        m_stepPending = true;
        iconChanged = false;
    } else if (iconChanged) {
        m_drawingShown = drawing;
        m_iconShown = icon.value_or(QString());
        m_showsDial = dial;
        m_dialShown = m_look->dial;
        // The folder comes before the name that is in it.
        m_item->setIconThemePath(folder);
        holdSteps();
    }
    if (showsPictures()) {
        // The pictures stand for the icon: the host hears of each new one.
        m_item->setIconName(QString());
        if (iconChanged) {
            emit m_item->NewIcon();
        }
    } else {
        m_item->setIconName(m_iconShown);
    }
    // A host that reads the whole item at the icon's signal takes the new label with it.
    const bool labelWithIcon = iconChanged && m_registration->hostReadsLabelWithIcon();
    m_item->setLabel(label, labelGuide(label),
                     labelWithIcon ? StatusNotifierItem::Announce::no
                                   : StatusNotifierItem::Announce::yes);
    // Where no label shows it, the clock the display setting asks for is in the tooltip, kept to
    // the second, and the tooltip comes along with each step of the dial, since the hosts keep
    // what they read. Not for a host that reads the whole item at any signal: there the icon's
    // signal brings the tooltip along, and the seconds are not sent.
    const bool ownTooltip = !labels && !m_registration->hostReadsWholeItem();
    // With the clock in it, the tooltip skips the second the dial steps, whose one signal is the
    // icon's; it catches up a second later.
    const bool clockInToolTip = ownTooltip && !m_look->title.isEmpty();
    if (clockInToolTip ? !iconChanged : ownTooltip && iconChanged) {
        m_item->announceToolTip(toolTipTitle());
    }
    const bool showsClock = !label.isEmpty() || clockInToolTip;
    if (showsClock != m_showsClock) {
        m_showsClock = showsClock;
        emit clockShownChanged();
    }
}

bool StatusNotifierButton::showsPictures() const
{
    // A host that recolours the icon with the theme's colour on a panel where that colour does
    // not read (a dark XFCE panel under a light theme) gets pictures in the colour that does.
    const std::optional<QColor>& panel = m_tint.panelColor();
    const bool themeInkHidden = m_registration->hostRecoloursWithTheme() && panel &&
                                !DialInk::themeInkReads(*panel, m_tint.darkScheme());
    return m_registration->hostWantsPictures() || themeInkHidden || m_iconShown.isEmpty() ||
           m_icons.writingAll();
}

std::optional<DialInk> StatusNotifierButton::fixedInk() const
{
    // The Ayatana panels draw icons by name only, recolouring the symbolic ones with the theme's
    // text colour, as XFCE's other hosts do.
    const std::optional<QColor>& panel = m_tint.panelColor();
    if (!m_registration->hostReadsLabelWithIcon() || !panel ||
        DialInk::themeInkReads(*panel, m_tint.darkScheme())) {
        return std::nullopt;
    }
    return m_tint.ink();
}

double StatusNotifierButton::stepHoldSeconds() const
{
    if (!showsPictures()) {
        return stepSeconds;
    }
    double bytes = 0;
    for (const int size : pixmapSizes) {
        bytes += 4.0 * size * size;
    }
    return std::max(stepSeconds, bytes / pictureBytesPerSecond);
}

void StatusNotifierButton::holdSteps()
{
    if (m_stepHold) {
        m_scheduler.cancel(*m_stepHold);
    }
    m_stepHeld = true;
    m_stepHold = m_scheduler.schedule(stepHoldSeconds(), this, [this] {
        m_stepHold.reset();
        m_stepHeld = false;
        if (std::exchange(m_stepPending, false)) {
            show();
        }
    });
}

void StatusNotifierButton::setAccessibleText(const QString& text)
{
    m_accessibleText = text;
    // A new wording (a pause, another phase) is announced at once; the seconds are not.
    if (withoutDigits(text) != withoutDigits(m_item->announcedToolTipTitle())) {
        m_item->announceToolTip(text);
    }
}

QString StatusNotifierButton::toolTipTitle() const
{
    return currentAccessibleText ? currentAccessibleText() : m_accessibleText;
}

SniIconPixmapList StatusNotifierButton::pixmaps()
{
    // A host that draws the icon by its name finds it in the folder: pictures of it would only
    // be read again at every step, for nothing.
    if (!showsPictures()) {
        return {};
    }
    const QString key = m_drawingShown + u' ' + m_tint.color().name() + u' ' +
                        (m_tint.ink().backing ? m_tint.ink().backing->name() : QString()) + u' ' +
                        QString::number(m_tint.ink().breakOpacity);
    if (key == m_pixmapsKey) {
        return m_pixmaps;
    }
    m_pixmapsKey = key;
    m_pixmaps.clear();
    if (!m_showsDial || !m_look) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        m_pixmaps.append(SniIconPixmap::fromImage(blank));
        return m_pixmaps;
    }
    for (const int size : pixmapSizes) {
        m_pixmaps.append(
            SniIconPixmap::fromImage(TrayDialIcon::render(m_dialShown, m_tint.ink(), size)));
    }
    return m_pixmaps;
}

std::optional<TrayAnchor> StatusNotifierButton::anchor() const
{
    if (!m_clickPoint) {
        return std::nullopt;
    }
    return TrayAnchor{QRect(*m_clickPoint, QSize(1, 1)), true};
}

} // namespace pendril
