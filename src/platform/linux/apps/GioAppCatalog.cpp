#include "GioAppCatalog.h"

#include "core/base/Log.h"
#include "core/text/TextRules.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace pendril {
namespace {

constexpr auto desktopSuffix = QLatin1String(".desktop");

QString fromUtf8(const char* text)
{
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

} // namespace

GioAppCatalog::GioAppCatalog(QObject* parent)
    : AppCatalog(parent)
{
    // The theme decides the icons, so its search paths come first.
    prepareIconThemes();
}

GioAppCatalog::~GioAppCatalog()
{
    if (m_monitor != nullptr) {
        g_signal_handlers_disconnect_by_data(m_monitor, this);
        g_object_unref(m_monitor);
    }
}

void GioAppCatalog::prepareIconThemes()
{
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    folders << QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& folder : folders) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!paths.contains(icons)) {
            paths << icons;
        }
    }
    const QString pixmaps = QStringLiteral("/usr/share/pixmaps");
    if (!paths.contains(pixmaps)) {
        paths << pixmaps;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    if (QIcon::fallbackThemeName().isEmpty()) {
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    }
}

bool GioAppCatalog::isInstalled(const QString& appID) const
{
    return isPlainID(appID) && entries().contains(appID);
}

std::optional<QString> GioAppCatalog::displayName(const QString& appID) const
{
    const auto entry = entries().constFind(appID);
    if (!isPlainID(appID) || entry == entries().constEnd()) {
        return std::nullopt;
    }
    return entry->name;
}

QIcon GioAppCatalog::icon(const QString& appID) const
{
    const auto entry = entries().constFind(appID);
    if (isPlainID(appID) && entry != entries().constEnd()) {
        if (!entry->iconFile.isEmpty() && QFileInfo(entry->iconFile).isFile()) {
            return QIcon(entry->iconFile);
        }
        if (!entry->iconName.isEmpty() && QIcon::hasThemeIcon(entry->iconName)) {
            return QIcon::fromTheme(entry->iconName);
        }
    }
    return genericIcon();
}

const QIcon& GioAppCatalog::genericIcon() const
{
    if (!m_genericIcon) {
        m_genericIcon = genericAppIcon();
    }
    return *m_genericIcon;
}

QStringList GioAppCatalog::listedApps() const
{
    QStringList ids;
    const QHash<QString, Entry>& all = entries();
    for (auto entry = all.constBegin(); entry != all.constEnd(); ++entry) {
        if (entry->listed) {
            ids << entry.key();
        }
    }
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return TextRules::codePointLess(a, b); });
    return ids;
}

std::optional<QString> GioAppCatalog::appForWindowClass(const QString& windowClass) const
{
    if (windowClass.isEmpty()) {
        return std::nullopt;
    }
    // Several entries may name one class or differ only in case: the first id in code-point
    // order wins, so the answer does not depend on the index's order.
    std::optional<QString> byClass;
    std::optional<QString> byID;
    const QHash<QString, Entry>& all = entries();
    for (auto entry = all.constBegin(); entry != all.constEnd(); ++entry) {
        const auto better = [&](const std::optional<QString>& found) {
            return !found || TextRules::codePointLess(entry.key(), *found);
        };
        if (entry->startupWindowClass.compare(windowClass, Qt::CaseInsensitive) == 0 &&
            better(byClass)) {
            byClass = entry.key();
        }
        if (entry.key().compare(windowClass, Qt::CaseInsensitive) == 0 && better(byID)) {
            byID = entry.key();
        }
    }
    return byClass ? byClass : byID;
}

bool GioAppCatalog::launch(const QString& appID)
{
    if (!isInstalled(appID)) {
        return false;
    }
    const QByteArray file = (appID + desktopSuffix).toUtf8();
    std::unique_ptr<GDesktopAppInfo, ObjectDeleter> info(g_desktop_app_info_new(file.constData()));
    if (!info) {
        return false;
    }
    GError* error = nullptr;
    if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error)) {
        Log::line(QStringLiteral("couldn't start ") + appID + QStringLiteral(": ") +
                  (error != nullptr ? fromUtf8(error->message) : QString()));
        g_clear_error(&error);
        return false;
    }
    return true;
}

const QHash<QString, GioAppCatalog::Entry>& GioAppCatalog::entries() const
{
    if (!m_entries) {
        m_monitor = g_app_info_monitor_get();
        g_signal_connect(m_monitor, "changed", G_CALLBACK(&GioAppCatalog::entriesChanged),
                         const_cast<GioAppCatalog*>(this));
        reload();
    }
    return *m_entries;
}

void GioAppCatalog::reload() const
{
    QHash<QString, Entry> entries;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item != nullptr; item = item->next) {
        if (!G_IS_DESKTOP_APP_INFO(item->data)) {
            continue;
        }
        GAppInfo* info = G_APP_INFO(item->data);
        QString id = fromUtf8(g_app_info_get_id(info));
        if (id.endsWith(desktopSuffix)) {
            id.chop(desktopSuffix.size());
        }
        if (!isPlainID(id)) {
            continue;
        }
        Entry entry;
        entry.name = fromUtf8(g_app_info_get_name(info));
        entry.startupWindowClass =
            fromUtf8(g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info)));
        entry.listed = g_app_info_should_show(info) != FALSE;
        GIcon* icon = g_app_info_get_icon(info);
        if (icon != nullptr && G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names != nullptr && names[0] != nullptr) {
                entry.iconName = fromUtf8(names[0]);
            }
        } else if (icon != nullptr && G_IS_FILE_ICON(icon)) {
            gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
            entry.iconFile = fromUtf8(path);
            g_free(path);
        }
        entries.insert(id, entry);
    }
    g_list_free_full(all, g_object_unref);
    m_entries = std::move(entries);
}

void GioAppCatalog::entriesChanged(GAppInfoMonitor*, void* self)
{
    auto* catalog = static_cast<GioAppCatalog*>(self);
    catalog->reload();
    emit catalog->changed();
}

} // namespace pendril
