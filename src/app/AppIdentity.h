#pragma once

#include "platform/AppCatalog.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace pendril {

// App icons and the installed test by usage id, for the views that list apps (where focus went,
// the distracting apps and the add-app menu). Sits on the same catalog the focus guard records
// with, so a row, a tag and a score all name an app alike. An id is only ever a key into the
// catalog, never part of a path. Main thread only; one instance lives as long as the model.
class AppIdentity {
public:
    // Without a catalog no app is installed and every icon is the generic one. The catalog
    // must outlive this object or be destroyed through its QObject parent (then the same holds).
    explicit AppIdentity(const AppCatalog* catalog);

    // The app's icon, or the generic application icon (never null). The first request for an
    // exact id asks the catalog; every later one hands out the same QIcon (equal cacheKey) for
    // the rest of the process, so an app installed or removed later keeps its first icon.
    // Ids such as "pid.123", "" or "site:…" are looked up like any other and get the generic
    // icon; AppIconView draws the globe for sites itself.
    QIcon icon(const QString& appID);

    // Whether the catalog knows the app now; asked anew on every call.
    bool isInstalled(const QString& appID) const;

    // Apps that often pull focus away (chat, mail, media, games), native and Flatpak ids side
    // by side; the add-app menu offers those installed and not yet listed.
    static const QStringList& commonDistractions();

private:
    QPointer<const AppCatalog> m_catalog;
    QHash<QString, QIcon> m_icons;
    // Looked up at the first app without an icon of its own, not at start.
    std::optional<QIcon> m_generic;
};

} // namespace pendril
