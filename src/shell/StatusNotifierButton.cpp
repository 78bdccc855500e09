#include "StatusNotifierButton.h"

#include "core/base/Log.h"
#include "shell/StatusNotifierItem.h"
#include "shell/StatusNotifierRegistration.h"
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

StatusNotifierButton::StatusNotifierButton(const QDBusConnection& bus, QString iconRoot,
                                           QObject* parent)
    : StatusButton(parent)
    , m_bus(bus)
    , m_service(nextServiceName())
    , m_icons(std::move(iconRoot))
    , m_tint(nullptr, bus)
    , m_item(std::make_unique<StatusNotifierItem>(m_icons.root()))
{
    m_item->makePixmaps = [this] { return pixmaps(); };
    // A host that reads the tooltip between two ticks gets the time as it is.
    m_item->beforeToolTipRead = [this] { emit toolTipWanted(); };
    m_item->onActivate = [this](std::optional<QPoint> point) {
        m_clickPoint = point;
        emit clicked();
    };
    if (!m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                              StatusNotifierItem::exportFlags(m_exportsLabel)) ||
        !m_bus.registerService(m_service)) {
        Log::line(QStringLiteral("could not put the tray item on the session bus: ") +
                  m_bus.lastError().message());
    }
    m_registration = new StatusNotifierRegistration(m_bus, m_service, this);
    connect(m_registration, &StatusNotifierRegistration::hostFound, this,
            &StatusNotifierButton::exportForHost);
    // The watcher that was there already was found while the registration was made.
    exportForHost();
    // Another host may or may not show the label.
    connect(m_registration, &StatusNotifierRegistration::registered, this,
            &StatusNotifierButton::show);
    // Hosts that draw the pictures take the new colour with the next icon.
    connect(&m_tint, &TrayTint::changed, m_item.get(), &StatusNotifierItem::NewIcon);
}

void StatusNotifierButton::exportForHost()
{
    const bool withLabel = !m_registration->hostHidesIconBesideLabel();
    if (withLabel == m_exportsLabel) {
        return;
    }
    m_exportsLabel = withLabel;
    m_bus.unregisterObject(StatusNotifierItem::path);
    m_bus.registerObject(StatusNotifierItem::path, m_item.get(),
                         StatusNotifierItem::exportFlags(m_exportsLabel));
}

StatusNotifierButton::~StatusNotifierButton()
{
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(StatusNotifierItem::path);
}

QString StatusNotifierButton::labelGuide(const QString& label)
{
    return withoutDigits(label);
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
    const bool dialStepped = icon.value_or(QString()) != m_iconShown;
    m_iconShown = icon.value_or(QString());
    m_showsDial = dial;
    if (m_registration->hostWantsPictures()) {
        // The pictures stand for the icon: the host hears of each new one.
        m_item->setIconName(QString());
        if (dialStepped) {
            emit m_item->NewIcon();
        }
    } else {
        m_item->setIconName(m_iconShown);
    }
    m_item->setLabel(label, labelGuide(label));
    if (dialStepped) {
        m_item->announceToolTip();
    }
    if (label.isEmpty() == m_showsClock) {
        m_showsClock = !label.isEmpty();
        emit clockShownChanged();
    }
}

void StatusNotifierButton::setAccessibleText(const QString& text)
{
    m_item->setToolTipTitle(text);
    const bool reworded = withoutDigits(text) != withoutDigits(m_item->announcedToolTipTitle());
    // While the clock shows, the tooltip's clock keeps up with it (and where the host shows no
    // label the tooltip is the clock's only place). Hosts that re-read the whole item on any
    // announcement and ignore the label's own signal (the XFCE tray plugins) follow it too.
    const bool clockShows = m_look && !m_look->title.isEmpty();
    if (reworded || clockShows) {
        m_item->announceToolTip();
    }
}

SniIconPixmapList StatusNotifierButton::pixmaps()
{
    const QString key =
        (m_showsDial && m_look ? DialIconFile::iconName(m_look->dial) : QStringLiteral("blank")) +
        u' ' + m_tint.color().name();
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
            TrayDialIcon::render(m_look->dial, m_tint.color(), size, m_tint.edge())));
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
