#include "StatusNotifierButton.h"

#include "core/base/Log.h"
#include "platform/linux/X11PanelColor.h"
#include "shell/DBusMenuExporter.h"
#include "shell/StatusNotifierItem.h"
#include "shell/TrayDialIcon.h"
#include "ui/popover/DialIconFile.h"

#include <QCoreApplication>
#include <QDBusError>

namespace pendril {

namespace {

// Each item in the process gets a bus name of its own, as the protocol names them.
QString nextServiceName()
{
    static int count = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++count);
}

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
                                           QString iconRoot, QObject* parent)
    : StatusButton(parent)
    , m_bus(bus)
    , m_service(nextServiceName())
    , m_icons(std::move(iconRoot))
    , m_tint(nullptr, std::make_unique<X11PanelColor>(XcbConnection::open()), bus)
    , m_item(std::make_unique<StatusNotifierItem>(m_icons.root()))
{
    m_item->makePixmaps = [this] { return pixmaps(); };
    m_item->toolTipTitle = [this] { return toolTipTitle(); };
    m_item->onActivate = [this](std::optional<QPoint> point) {
        m_clickPoint = point;
        emit clicked();
    };
    if (!m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                              StatusNotifierItem::exportFlags(false)) ||
        !m_bus.registerService(m_service)) {
        Log::line(QStringLiteral("could not put the tray item on the session bus: ") +
                  m_bus.lastError().message());
    }
    m_registration =
        new StatusNotifierRegistration(m_bus, m_service, StatusNotifierItem::path, scheduler, this);
    // Another host may or may not show the label and the menu; it reads the item after this.
    connect(m_registration, &StatusNotifierRegistration::hostFound, this, [this] {
        m_bus.unregisterObject(StatusNotifierItem::path);
        m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                             StatusNotifierItem::exportFlags(m_registration->hostShowsLabels()));
        if (m_registration->hostListsIconsOnce()) {
            m_icons.writeAll();
        }
        show();
    });
    connect(m_registration, &StatusNotifierRegistration::stateChanged, this,
            &StatusButton::inTrayChanged);
    // A panel that has just taken the item can be read now.
    connect(m_registration, &StatusNotifierRegistration::stateChanged, &m_tint, [this] {
        if (inTray()) {
            m_tint.readPanel();
        }
    });
    // Hosts that draw the pictures take the new colour with the next icon.
    connect(&m_tint, &TrayTint::changed, m_item.get(), &StatusNotifierItem::NewIcon);
}

StatusNotifierButton::~StatusNotifierButton()
{
    m_bus.unregisterService(m_service);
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
    const bool labels = m_registration->hostShowsLabels();
    const QString label = labels ? m_look->title : QString();
    // Without a label beside it the dial always shows: an empty item would say nothing.
    const bool dial = m_look->image.has_value() || label.isEmpty();
    const std::optional<QString> icon = dial ? m_icons.iconFor(m_look->dial) : m_icons.blankIcon();
    const bool iconChanged = icon.value_or(QString()) != m_iconShown;
    m_iconShown = icon.value_or(QString());
    m_showsDial = dial;
    if (m_registration->hostWantsPictures()) {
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
    // what they read. Not for a host that reads the whole item, pictures and all, at any
    // signal: there the icon's signal brings the tooltip along, and the seconds are not sent.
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
    const QString key =
        (m_showsDial && m_look ? DialIconFile::iconName(m_look->dial) : QStringLiteral("blank")) +
        u' ' + m_tint.color().name() + u' ' +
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
        m_pixmaps.append(SniIconPixmap::fromImage(
            TrayDialIcon::render(m_look->dial, m_tint.ink(), size)));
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
