#pragma once

#include "core/storage/FileSystem.h"
#include "platform/LoginItem.h"

#include <QString>

namespace pendril {

// The login item as a desktop entry in the XDG autostart folder: the session starts every
// program that has one there.
class AutostartLoginItem : public LoginItem {
public:
    static inline const QString fileName = QStringLiteral("pendril.desktop");

    // folder: the autostart folder; programPath: the absolute path of the program to start.
    AutostartLoginItem(QString folder, QString programPath,
                       const FileSystem& files = FileSystem::local());

    void registerItem() override;
    void unregisterItem() override;
    // Our entry exists, reads as a desktop entry and is neither hidden nor switched off.
    bool isRegistered() const override;

    QString filePath() const;

    // The value of the entry's Exec key: the path as one quoted argument, escaped for the
    // quoting, the field codes and the key-file string rules, so no character of the path can
    // split it or add an argument. Throws LoginItemError for control characters a key file
    // cannot hold.
    static QString execValue(const QString& programPath);

    // Whether the text of an autostart entry starts its program: a "[Desktop Entry]" group
    // without "Hidden=true" or "X-GNOME-Autostart-enabled=false".
    static bool entryStarts(const QByteArray& text);

private:
    QString m_folder;
    QString m_programPath;
    const FileSystem& m_files;
};

} // namespace pendril
