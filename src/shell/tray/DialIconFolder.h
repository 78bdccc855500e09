#pragma once

#include "shell/tray/DialGlyph.h"
#include "shell/tray/DialInk.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class SerialQueue;

// The folder that the tray item names to hosts as its icon theme path: the dial as symbolic SVG
// icons, one file per dial drawing (121 steps x 4 styles x 2, as bounded as the dial's cache),
// all written at once before a host that draws them by name is told of any name (hosts list the
// folder once), else each the first time it is shown; and, where a host needs it, the same
// drawings in one colour in a theme folder of their own inside it.
// The folder is private (0700) in the session's runtime folder. It outlives the program: the
// next start of the same build finds every file there and writes none; another build's is
// emptied (its files might draw differently). Without a runtime folder there is no icon folder:
// the host then draws the pictures.
class DialIconFolder {
public:
    // The themed subfolder where the files go, under `root`.
    static inline const QString appsFolder = QStringLiteral("hicolor/scalable/apps");

    // Writes one file whole, true when it did. Called on the main thread and on the thread that
    // writes every drawing at once, so it must be safe to call from any thread.
    using WriteFile = std::function<bool(const QString& path, const QByteArray& bytes)>;

    // `writeFile`: how each file is written; none writes it plainly. `contentKey`: what the
    // files' content depends on beyond their names (the program's build): a folder left whole
    // by an earlier start with the same key is kept as it is, with nothing written; another is
    // emptied. An empty key keeps nothing.
    explicit DialIconFolder(QString root = defaultRoot(), WriteFile writeFile = {},
                            QByteArray contentKey = programKey());
    ~DialIconFolder();
    DialIconFolder(const DialIconFolder&) = delete;
    DialIconFolder& operator=(const DialIconFolder&) = delete;

    // In the session's runtime folder; empty when there is none.
    static QString defaultRoot();
    // The running program's build: its file's size and time.
    static QByteArray programKey();
    // In the given runtime folder; empty when that is empty or not an absolute path, so the
    // folder is never made (nor removed) anywhere else.
    static QString rootIn(const QString& runtimeFolder);

    const QString& root() const { return m_root; }
    // The icon's name; none when its file could not be written (the host then falls back to the
    // pictures). While every drawing is being written, the name alone: its file is there once
    // the writing is over (see whenWritten).
    std::optional<QString> iconFor(const DialGlyph::State& state);
    // A transparent icon a few points wide, for an item that shows only its label.
    std::optional<QString> blankIcon();

    // Writes every drawing. GTK's icon themes (the Ayatana indicator panels) list a theme's
    // folders once and never see a file added later: they would draw a new step as missing.
    // Written on a thread of its own, since hundreds of files on a slow disk must not hold up
    // the program; whenWritten tells when they are all there.
    void writeAll();
    // Runs `done` on the main thread once no writing of every drawing (in any set) is under
    // way: at once when none is.
    void whenWritten(std::function<void()> done);
    // Whether every drawing is being written now: no name may be given out meanwhile.
    bool writingAll() const { return m_ready && m_writingAll; }

    // Every drawing again in the one colour of `ink`, in a theme folder of its own
    // (themePath), for a host that draws icons by name only and would recolour the symbolic
    // ones with a colour that does not read on its panel. Written on the same thread; the
    // names are given only once the whole set is there (inkedIconFor), and a host that is
    // then told of the new folder lists it whole. True when it starts writing them now (not
    // when they are there or under way already, or cannot be).
    bool writeAllIn(const DialInk& ink);
    // The theme folder to name to hosts: the symbolic icons' (none), or the set in `ink`'s.
    QString themePath(const std::optional<DialInk>& ink = std::nullopt) const;
    // The icon's name in `ink`'s set; none until every file of that set is there.
    std::optional<QString> inkedIconFor(const DialGlyph::State& state, const DialInk& ink) const;

private:
    std::optional<QString> write(const QString& name, const QByteArray& svg);
    QString pathOf(const QString& name) const;
    void allWritten(const QSet<QString>& written);
    // Runs the waits once nothing is being written.
    void tellIfWritten();
    static QString inkKey(const DialInk& ink);
    // Whether the set of `files` files at `set` was left whole by a start with the same key;
    // marks it so once its last file is written.
    static bool keeps(const QString& set, const QByteArray& contentKey, qsizetype files);
    static void stamp(const QString& set, const QByteArray& contentKey);
    // Makes a theme folder at `path` (its index and its apps folder); whether it is there.
    static bool makeTheme(const QString& path);

    QString m_root;
    WriteFile m_writeFile;
    QByteArray m_contentKey;
    bool m_ready = false;
    QSet<QString> m_written;
    bool m_writingAll = false;
    QList<std::function<void()>> m_whenWritten;
    // The sets in one colour by their key (inkKey): those complete, under way, and failed.
    QSet<QString> m_inkedSets;
    QSet<QString> m_inkedUnderWay;
    QSet<QString> m_inkedFailed;
    // Receives the worker's report on the main thread; made before the queue so that it
    // outlives the queue's thread.
    QObject m_receiver;
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace pendril
