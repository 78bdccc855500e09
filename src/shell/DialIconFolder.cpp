/*
 * Keeps a private folder of SVG icons laid out as a hicolor icon theme, so tray hosts can load
 * each dial drawing by name. The constructor empties and remakes the folder, limits it to its
 * owner and writes index.theme; m_ready records whether the folder could be made, and write() does
 * nothing without it. iconFor and blankIcon turn a request into a name, write that file once and
 * remember the name in m_written, so a later call for the same name returns without touching the
 * disk. writeAll asks for every drawing ahead of time, and the destructor removes the folder only
 * when this object made it ready.
 */
#include "DialIconFolder.h"

#include "core/base/Log.h"
#include "ui/popover/DialIconFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace pendril {

namespace {

// Hosts that resolve names through a theme find the folder as the hicolor theme's.
constexpr char indexTheme[] = "[Icon Theme]\nName=Hicolor\nComment=Pendril's tray icons\n"
                              "Directories=scalable/apps\n\n[scalable/apps]\nSize=16\n"
                              "MinSize=8\nMaxSize=512\nType=Scalable\n";

// Two units wide and sixteen high with no shapes, so it draws nothing but still gives the host a
// narrow, tall icon.
constexpr char blankSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"16\" "
                            "viewBox=\"0 0 2 16\"/>\n";

} // namespace

DialIconFolder::DialIconFolder(QString root)
    : m_root(std::move(root))
{
    // A root that rootIn left empty fails this test, so m_ready stays false: every later write
    // returns none and the destructor removes nothing.
    if (!QDir::isAbsolutePath(m_root)) {
        Log::line(QStringLiteral("no runtime folder for the tray icons: the tray draws pictures"));
        return;
    }
    QDir folder(m_root);
    // Clearing first keeps files from an earlier run from being served; a failed clear is only
    // logged, and the folder is still used.
    if (folder.exists() && !folder.removeRecursively()) {
        Log::line(QStringLiteral("could not empty the tray icon folder"));
    }
    // mkpath makes the root and every folder down to hicolor/scalable/apps in one call.
    if (!QDir().mkpath(m_root + u'/' + appsFolder)) {
        Log::line(QStringLiteral("could not make the tray icon folder"));
        return;
    }
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before the index is written: if index.theme fails, icon files are still written and
    // served.
    m_ready = true;
    // QSaveFile writes to a temporary file and renames it on commit, so a host never reads a
    // half-written index.
    QSaveFile index(m_root + QStringLiteral("/hicolor/index.theme"));
    if (index.open(QIODevice::WriteOnly)) {
        index.write(indexTheme);
        index.commit();
    }
}

void DialIconFolder::writeAll()
{
    using Style = DialGlyph::State::Style;
    for (const Style style : {Style::idle, Style::running, Style::paused, Style::onBreak}) {
        for (const bool drifting : {false, true}) {
            // The bound is inclusive, giving steps+1 fractions from 0 to 1; with steps = 4 they
            // are 0, 0.25, 0.5, 0.75 and 1.
            for (int step = 0; step <= DialGlyph::steps; ++step) {
                // iconFor skips names already written, so drawings shown before this call are not
                // written twice.
                iconFor({double(step) / DialGlyph::steps, style, drifting});
            }
        }
    }
    blankIcon();
}

DialIconFolder::~DialIconFolder()
{
    if (m_ready) {
        QDir(m_root).removeRecursively();
    }
}

QString DialIconFolder::defaultRoot()
{
    return rootIn(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString DialIconFolder::rootIn(const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty() || !QDir::isAbsolutePath(runtimeFolder)) {
        return {};
    }
    return runtimeFolder + QStringLiteral("/pendril-tray-icons");
}

std::optional<QString> DialIconFolder::iconFor(const DialGlyph::State& state)
{
    const QString name = DialIconFile::iconName(state);
    if (m_written.contains(name)) {
        return name;
    }
    // A failed write leaves the name out of m_written, so the next request for this state tries
    // again.
    return write(name, DialIconFile::document(state));
}

std::optional<QString> DialIconFolder::blankIcon()
{
    const QString name = QStringLiteral("pendril-blank-symbolic");
    if (m_written.contains(name)) {
        return name;
    }
    return write(name, blankSvg);
}

std::optional<QString> DialIconFolder::write(const QString& name, const QByteArray& svg)
{
    if (!m_ready) {
        return std::nullopt;
    }
    // A plain write: the folder is new and private, and each name reaches a host only once its
    // file is whole.
    QFile file(m_root + u'/' + appsFolder + u'/' + name + QStringLiteral(".svg"));
    // A short write or failed flush returns none without recording the name; opening WriteOnly
    // truncates any file already there.
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.flush()) {
        return std::nullopt;
    }
    m_written.insert(name);
    return name;
}

} // namespace pendril
