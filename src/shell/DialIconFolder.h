#pragma once

#include "ui/popover/DialGlyph.h"

#include <QSet>
#include <QString>

#include <optional>

namespace pendril {

// The folder that the tray item names to hosts as its icon theme path: the dial as symbolic SVG
// icons, one file per dial drawing (121 steps x 4 styles x 2, as bounded as the dial's cache),
// each written the first time it is shown, or all at once for hosts that list the folder once.
// The folder is private (0700) in the session's runtime folder, emptied when made (a file left
// by an earlier build might draw differently) and removed with this object. Without a runtime
// folder there is no icon folder: the host then draws the pictures.
class DialIconFolder {
public:
    // The themed subfolder where the files go, under `root`.
    static inline const QString appsFolder = QStringLiteral("hicolor/scalable/apps");

    explicit DialIconFolder(QString root = defaultRoot());
    ~DialIconFolder();
    DialIconFolder(const DialIconFolder&) = delete;
    DialIconFolder& operator=(const DialIconFolder&) = delete;

    // In the session's runtime folder; empty when there is none.
    static QString defaultRoot();
    // In the given runtime folder; empty when that is empty or not an absolute path, so the
    // folder is never made (nor removed) anywhere else.
    static QString rootIn(const QString& runtimeFolder);

    const QString& root() const { return m_root; }
    // The icon's name; none when its file could not be written (the host then falls back to the
    // pictures).
    std::optional<QString> iconFor(const DialGlyph::State& state);
    // A transparent icon a few points wide, for an item that shows only its label.
    std::optional<QString> blankIcon();

    // Writes every drawing now. GTK's icon themes (the Ayatana indicator panels) list a theme's
    // folders once and never see a file added later: they would draw a new step as missing.
    void writeAll();

private:
    std::optional<QString> write(const QString& name, const QByteArray& svg);

    QString m_root;
    bool m_ready = false;
    QSet<QString> m_written;
};

} // namespace pendril
