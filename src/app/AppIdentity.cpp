/*
 * Hands out app icons and the installed test by id from an optional catalog. Each id's icon is
 * cached on first request. The generic icon is looked up once and serves every id the catalog has
 * no icon for.
 */
#include "AppIdentity.h"

namespace pendril {

AppIdentity::AppIdentity(const AppCatalog* catalog)
    : m_catalog(catalog)
{
}

QIcon AppIdentity::icon(const QString& appID)
{
    const auto cached = m_icons.constFind(appID);
    if (cached != m_icons.constEnd()) {
        return *cached;
    }
    // A missing catalog, or one already destroyed, gives a null icon, so the id falls through to
    // the generic one.
    QIcon icon = m_catalog ? m_catalog->icon(appID) : QIcon();
    if (icon.isNull()) {
        if (!m_generic) {
            m_generic = AppCatalog::genericAppIcon();
        }
        icon = *m_generic;
    }
    // The generic icon is cached under the id too, so an id that has none keeps the generic icon
    // even if the app is installed later.
    m_icons.insert(appID, icon);
    return icon;
}

bool AppIdentity::isInstalled(const QString& appID) const
{
    // The pointer reads null once the catalog is destroyed, so every id then counts as not
    // installed.
    return m_catalog && m_catalog->isInstalled(appID);
}

const QStringList& AppIdentity::commonDistractions()
{
    // Desktop-file ids as the packages ship them: a Flatpak's id is its app id, a native
    // package names its own entry.
    static const QStringList ids{
        // chat
        QStringLiteral("org.telegram.desktop"),
        QStringLiteral("com.slack.Slack"),
        QStringLiteral("slack"),
        QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("discord"),
        QStringLiteral("org.signal.Signal"),
        QStringLiteral("signal-desktop"),
        // mail
        QStringLiteral("org.mozilla.Thunderbird"),
        QStringLiteral("thunderbird"),
        // media
        QStringLiteral("com.spotify.Client"),
        QStringLiteral("spotify"),
        // games
        QStringLiteral("com.valvesoftware.Steam"),
        QStringLiteral("steam"),
    };
    return ids;
}

} // namespace pendril
