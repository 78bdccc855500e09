/*
 * Asks the window manager to draw the program's title bars light or dark by setting two X
 * properties on each framed top-level window: a GTK theme variant and the path of a Breeze
 * color-scheme file. A new variant is written to every top-level window at once, and the
 * application-wide event filter writes it to each window whose native surface is created later.
 * Nothing is written before a variant is set or when the program has no X connection.
 */
#include "TitleBarScheme.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QStandardPaths>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {

namespace {

xcb_connection_t* x11Connection()
{
    // Null when Qt runs on another platform plugin, such as native Wayland, which makes mark() do
    // nothing.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // Waits for the server's reply; a failed request gives no reply and the atom is XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const QByteArray& text)
{
    // An empty value removes the property instead of writing a zero-length one, e.g. when the
    // Breeze file for the variant is not installed.
    if (text.isEmpty()) {
        xcb_delete_property(connection, window, property);
        return;
    }
    // Format 8 means the length counts bytes, so text.size() is passed as it is.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(text.size()), text.constData());
}

// The windows the window manager frames: menus, tooltips and the like get no title bar.
bool framed(const QWindow& window)
{
    // A window without a platform handle has no X window yet; the event filter marks it once it
    // has one.
    if (!window.isTopLevel() || window.handle() == nullptr) {
        return false;
    }
    switch (window.type()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
    case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

} // namespace

TitleBarScheme::KdeSchemes TitleBarScheme::installedKdeSchemes()
{
    const auto find = [](const QString& name) {
        return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("color-schemes/") + name);
    };
    // Each path is empty when no data folder holds that file.
    return {find(QStringLiteral("BreezeLight.colors")), find(QStringLiteral("BreezeDark.colors"))};
}

QByteArray TitleBarScheme::gtkVariant(Variant variant)
{
    return variant == Variant::dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
}

TitleBarScheme::TitleBarScheme(KdeSchemes kdeSchemes, QObject* parent)
    : QObject(parent)
    , m_kdeSchemes(std::move(kdeSchemes))
{
    if (qGuiApp != nullptr) {
        qGuiApp->installEventFilter(this);
    }
}

void TitleBarScheme::setVariant(Variant variant)
{
    // Setting the same variant again writes nothing.
    if (m_variant == variant) {
        return;
    }
    m_variant = variant;
    // Hidden windows too: a dialog kept for later shows with the right title bar.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        mark(*window);
    }
}

bool TitleBarScheme::eventFilter(QObject* watched, QEvent* event)
{
    // A window's X window exists from here on and is not mapped yet: the window manager reads
    // the hint when it first frames it.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            mark(*window);
        }
    }
    // The event is always passed on.
    return QObject::eventFilter(watched, event);
}

void TitleBarScheme::mark(QWindow& window) const
{
    xcb_connection_t* connection = x11Connection();
    if (!m_variant || connection == nullptr || !framed(window)) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    setText(connection, id, atom(connection, "_GTK_THEME_VARIANT"), utf8, gtkVariant(*m_variant));
    const QString& kdeScheme = *m_variant == Variant::dark ? m_kdeSchemes.dark : m_kdeSchemes.light;
    setText(connection, id, atom(connection, "_KDE_NET_WM_COLOR_SCHEME"), XCB_ATOM_STRING,
            QFile::encodeName(kdeScheme));
    xcb_flush(connection);
}

} // namespace pendril
