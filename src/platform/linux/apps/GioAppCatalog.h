#pragma once

#include "platform/AppCatalog.h"

#include <QHash>
#include <QIcon>

#include <optional>

// GLib's types, declared as GLib declares them, so this header needs none of GLib's.
using GAppInfoMonitor = struct _GAppInfoMonitor;

namespace pendril {

// The installed apps as the desktop's application menus see them: the desktop entries in the
// XDG data folders, read through GIO, which also applies Hidden and TryExec and starts an app
// from its entry without a shell. The index is read at the first question, not at creation:
// reading every entry costs more than the rest of the start-up, and a run that never records
// apps nor shows them never needs it. It is read again whenever GIO reports that the entries
// changed (which needs the event loop to run).
class GioAppCatalog : public AppCatalog {
    Q_OBJECT

public:
    explicit GioAppCatalog(QObject* parent = nullptr);
    ~GioAppCatalog() override;
    GioAppCatalog(const GioAppCatalog&) = delete;
    GioAppCatalog& operator=(const GioAppCatalog&) = delete;

    // Lets theme icons resolve outside a full desktop session: the icon folders of every XDG
    // data folder are searched, and "hicolor" stands in when no theme is set.
    static void prepareIconThemes();

    bool isInstalled(const QString& appID) const override;
    std::optional<QString> displayName(const QString& appID) const override;
    QIcon icon(const QString& appID) const override;
    QStringList listedApps() const override;
    std::optional<QString> appForWindowClass(const QString& windowClass) const override;
    bool launch(const QString& appID) override;

    // The icon given to apps without one of their own.
    const QIcon& genericIcon() const;

private:
    struct Entry {
        QString name;
        // A theme icon's name, or the path of an icon file.
        QString iconName;
        QString iconFile;
        QString startupWindowClass;
        bool listed = false;
    };

    const QHash<QString, Entry>& entries() const;
    void reload() const;
    static void entriesChanged(GAppInfoMonitor* monitor, void* self);

    // Empty until the first question.
    mutable std::optional<QHash<QString, Entry>> m_entries;
    // Looked up at its first use: the first look into the icon theme reads the theme's index
    // files, which the start-up need not wait for.
    mutable std::optional<QIcon> m_genericIcon;
    // Watched from the first read on: GIO reports changes only of entries that were read.
    mutable GAppInfoMonitor* m_monitor = nullptr;
};

} // namespace pendril
