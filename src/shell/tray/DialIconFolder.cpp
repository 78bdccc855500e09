#include "DialIconFolder.h"

#include "core/base/Log.h"
#include "core/base/SerialQueue.h"
#include "shell/tray/DialIconFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace pendril {

namespace {

// Hosts that resolve names through a theme find the folder as the hicolor theme's.
constexpr char indexTheme[] = "[Icon Theme]\nName=Hicolor\nComment=Pendril's tray icons\n"
                              "Directories=scalable/apps\n\n[scalable/apps]\nSize=16\n"
                              "MinSize=8\nMaxSize=512\nType=Scalable\n";

constexpr char blankSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"16\" "
                            "viewBox=\"0 0 2 16\"/>\n";

const QString blankName = QStringLiteral("pendril-blank-symbolic");

// Every dial drawing: 121 steps, 4 styles, with and without the drift dot; and the blank.
constexpr qsizetype drawings = qsizetype(DialGlyph::steps + 1) * 4 * 2;
constexpr qsizetype allFiles = drawings + 1;

// Says which build wrote a whole set of files.
const QString stampName = QStringLiteral("hicolor/pendril-build");

bool writePlainly(const QString& path, const QByteArray& bytes)
{
    // A plain write: the folder is new and private, and each name reaches a host only once its
    // file is whole.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Every dial drawing, in the order they are written.
QList<DialGlyph::State> everyDrawing()
{
    using Style = DialGlyph::State::Style;
    QList<DialGlyph::State> states;
    for (const Style style : {Style::idle, Style::running, Style::paused, Style::onBreak}) {
        for (const bool drifting : {false, true}) {
            for (int step = 0; step <= DialGlyph::steps; ++step) {
                states.append({double(step) / DialGlyph::steps, style, drifting});
            }
        }
    }
    return states;
}

} // namespace

DialIconFolder::DialIconFolder(QString root, WriteFile writeFile, QByteArray contentKey)
    : m_root(std::move(root))
    , m_writeFile(writeFile ? std::move(writeFile) : WriteFile(writePlainly))
    , m_contentKey(std::move(contentKey))
{
    if (!QDir::isAbsolutePath(m_root)) {
        Log::line(QStringLiteral("no runtime folder for the tray icons: the tray draws pictures"));
        return;
    }
    // Kept from an earlier start of the same build: every file is as this one would write it.
    if (keeps(m_root, m_contentKey, allFiles)) {
        m_ready = true;
        for (const DialGlyph::State& state : everyDrawing()) {
            m_written.insert(DialIconFile::iconName(state));
        }
        m_written.insert(blankName);
        for (const QString& set : QDir(m_root).entryList({QStringLiteral("ink-*")}, QDir::Dirs)) {
            if (keeps(m_root + u'/' + set, m_contentKey, drawings)) {
                m_inkedSets.insert(set);
            }
        }
        return;
    }
    // Else emptied: a file left by another build might draw differently.
    QDir folder(m_root);
    if (folder.exists() && !folder.removeRecursively()) {
        Log::line(QStringLiteral("could not empty the tray icon folder"));
    }
    if (!QDir().mkpath(m_root + u'/' + appsFolder)) {
        Log::line(QStringLiteral("could not make the tray icon folder"));
        return;
    }
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_ready = makeTheme(m_root);
}

QByteArray DialIconFolder::programKey()
{
    // The program's file changes with every build, and with it, perhaps, the drawings.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return QByteArray::number(program.size()) + ' ' +
           QByteArray::number(program.lastModified().toMSecsSinceEpoch()) + ' ' +
           QByteArray::number(DialGlyph::steps);
}

bool DialIconFolder::keeps(const QString& set, const QByteArray& contentKey, qsizetype files)
{
    // A set is whole once its stamp is written, after its last file.
    QFile stamp(set + u'/' + stampName);
    if (contentKey.isEmpty() || !stamp.open(QIODevice::ReadOnly) || stamp.size() > 4096 ||
        stamp.readAll() != contentKey) {
        return false;
    }
    // A file taken away since is written again with the rest.
    return QDir(set + u'/' + appsFolder).entryList(QDir::Files).size() >= files;
}

void DialIconFolder::stamp(const QString& set, const QByteArray& contentKey)
{
    QSaveFile stamp(set + u'/' + stampName);
    if (!contentKey.isEmpty() && stamp.open(QIODevice::WriteOnly)) {
        stamp.write(contentKey);
        stamp.commit();
    }
}

bool DialIconFolder::makeTheme(const QString& path)
{
    if (!QDir().mkpath(path + u'/' + appsFolder)) {
        return false;
    }
    QSaveFile index(path + QStringLiteral("/hicolor/index.theme"));
    if (index.open(QIODevice::WriteOnly)) {
        index.write(indexTheme);
        index.commit();
    }
    return true;
}

QString DialIconFolder::inkKey(const DialInk& ink)
{
    return QStringLiteral("ink-") + ink.color.name(QColor::HexRgb).mid(1) + u'-' +
           QString::number(int(std::lround(ink.breakOpacity * 100)));
}

QString DialIconFolder::themePath(const std::optional<DialInk>& ink) const
{
    return ink ? m_root + u'/' + inkKey(*ink) : m_root;
}

std::optional<QString> DialIconFolder::inkedIconFor(const DialGlyph::State& state,
                                                    const DialInk& ink) const
{
    if (!m_inkedSets.contains(inkKey(ink))) {
        return std::nullopt;
    }
    return DialIconFile::iconName(state, ink.color);
}

bool DialIconFolder::writeAllIn(const DialInk& ink)
{
    const QString key = inkKey(ink);
    if (!m_ready || m_inkedSets.contains(key) || m_inkedUnderWay.contains(key) ||
        m_inkedFailed.contains(key)) {
        return false;
    }
    const QString theme = themePath(ink);
    if (!makeTheme(theme)) {
        Log::line(QStringLiteral("could not make the tray icon folder in one colour"));
        m_inkedFailed.insert(key);
        return false;
    }
    m_inkedUnderWay.insert(key);
    if (!m_queue) {
        m_queue =
            std::make_unique<SerialQueue>("pendril-icons", SerialQueue::StopPolicy::dropPending);
    }
    m_queue->post([this, key, theme, folder = theme + u'/' + appsFolder + u'/', ink,
                   writeFile = m_writeFile,
                   contentKey = m_contentKey](const std::atomic<bool>& cancelled) {
        bool whole = true;
        for (const DialGlyph::State& state : everyDrawing()) {
            if (cancelled) {
                return;
            }
            whole = writeFile(folder + DialIconFile::iconName(state, ink.color) +
                                  QStringLiteral(".svg"),
                              DialIconFile::document(state, ink.color, ink.breakOpacity)) &&
                    whole;
        }
        if (whole) {
            stamp(theme, contentKey);
        }
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, key, whole] {
                m_inkedUnderWay.remove(key);
                if (whole) {
                    m_inkedSets.insert(key);
                } else {
                    // Not tried again at every step: the host keeps the symbolic set.
                    m_inkedFailed.insert(key);
                    Log::line(QStringLiteral("could not write the tray icons in one colour"));
                }
                tellIfWritten();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void DialIconFolder::writeAll()
{
    // Nothing to write where an earlier start left every file.
    if (!m_ready || m_writingAll || m_written.size() >= allFiles) {
        return;
    }
    m_writingAll = true;
    if (!m_queue) {
        // Dropped at the end: a program that quits waits for no more than the file under way.
        m_queue =
            std::make_unique<SerialQueue>("pendril-icons", SerialQueue::StopPolicy::dropPending);
    }
    m_queue->post([this, root = m_root, folder = m_root + u'/' + appsFolder + u'/',
                   skip = m_written, writeFile = m_writeFile,
                   key = m_contentKey](const std::atomic<bool>& cancelled) {
        QSet<QString> written;
        const auto one = [&](const QString& name, const auto& svg) {
            if (!skip.contains(name) && writeFile(folder + name + QStringLiteral(".svg"), svg())) {
                written.insert(name);
            }
        };
        for (const DialGlyph::State& state : everyDrawing()) {
            if (cancelled) {
                return;
            }
            one(DialIconFile::iconName(state), [&state] { return DialIconFile::document(state); });
        }
        one(blankName, [] { return QByteArray(blankSvg); });
        if (written.size() + skip.size() >= allFiles) {
            stamp(root, key);
        }
        // Back on the main thread, where `this` is touched only while its receiver lives.
        QMetaObject::invokeMethod(
            &m_receiver, [this, written] { allWritten(written); }, Qt::QueuedConnection);
    });
}

void DialIconFolder::allWritten(const QSet<QString>& written)
{
    m_written.unite(written);
    m_writingAll = false;
    tellIfWritten();
}

void DialIconFolder::tellIfWritten()
{
    if (m_writingAll || !m_inkedUnderWay.isEmpty()) {
        return;
    }
    for (const std::function<void()>& done : std::exchange(m_whenWritten, {})) {
        done();
    }
}

void DialIconFolder::whenWritten(std::function<void()> done)
{
    if (m_writingAll || !m_inkedUnderWay.isEmpty()) {
        m_whenWritten.append(std::move(done));
    } else {
        done();
    }
}

DialIconFolder::~DialIconFolder()
{
    // The writing thread stops first. The folder stays for the next start, which keeps it if
    // it is whole and of the same build.
    m_queue.reset();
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

QString DialIconFolder::pathOf(const QString& name) const
{
    return m_root + u'/' + appsFolder + u'/' + name + QStringLiteral(".svg");
}

std::optional<QString> DialIconFolder::iconFor(const DialGlyph::State& state)
{
    const QString name = DialIconFile::iconName(state);
    if (m_written.contains(name) || (m_ready && m_writingAll)) {
        return name;
    }
    return write(name, DialIconFile::document(state));
}

std::optional<QString> DialIconFolder::blankIcon()
{
    if (m_written.contains(blankName) || (m_ready && m_writingAll)) {
        return blankName;
    }
    return write(blankName, blankSvg);
}

std::optional<QString> DialIconFolder::write(const QString& name, const QByteArray& svg)
{
    if (!m_ready || !m_writeFile(pathOf(name), svg)) {
        return std::nullopt;
    }
    m_written.insert(name);
    return name;
}

} // namespace pendril
