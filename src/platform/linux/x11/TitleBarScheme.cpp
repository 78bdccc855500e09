#include "TitleBarScheme.h"

#include "X11WindowState.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QStandardPaths>
#include <QWindow>

namespace pendril {

namespace {

// The windows the window manager frames: menus, tooltips and the like get no title bar.
bool framed(const QWindow& window)
{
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
    return QObject::eventFilter(watched, event);
}

void TitleBarScheme::mark(QWindow& window) const
{
    if (!m_variant || !X11WindowState::onX11() || !framed(window)) {
        return;
    }
    const QString& kdeScheme = *m_variant == Variant::dark ? m_kdeSchemes.dark : m_kdeSchemes.light;
    X11WindowState::setText(window.winId(), "_GTK_THEME_VARIANT", "UTF8_STRING",
                            gtkVariant(*m_variant));
    X11WindowState::setText(window.winId(), "_KDE_NET_WM_COLOR_SCHEME", "STRING",
                            QFile::encodeName(kdeScheme));
}

} // namespace pendril
