#include "DialIconFolder.h"

#include "core/base/Log.h"
#include "core/base/SerialQueue.h"
#include "shell/tray/DialIconFile.h"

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

constexpr char blankSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"16\" "
                            "viewBox=\"0 0 2 16\"/>\n";

const QString blankName = QStringLiteral("pendril-blank-symbolic");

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

DialIconFolder::DialIconFolder(QString root, WriteFile writeFile)
    : m_root(std::move(root))
    , m_writeFile(writeFile ? std::move(writeFile) : WriteFile(writePlainly))
{
    if (!QDir::isAbsolutePath(m_root)) {
        Log::line(QStringLiteral("no runtime folder for the tray icons: the tray draws pictures"));
        return;
    }
    QDir folder(m_root);
    if (folder.exists() && !folder.removeRecursively()) {
        Log::line(QStringLiteral("could not empty the tray icon folder"));
    }
    if (!QDir().mkpath(m_root + u'/' + appsFolder)) {
        Log::line(QStringLiteral("could not make the tray icon folder"));
        return;
    }
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_ready = true;
    QSaveFile index(m_root + QStringLiteral("/hicolor/index.theme"));
    if (index.open(QIODevice::WriteOnly)) {
        index.write(indexTheme);
        index.commit();
    }
}

void DialIconFolder::writeAll()
{
    if (!m_ready || m_writingAll) {
        return;
    }
    m_writingAll = true;
    if (!m_queue) {
        // Dropped at the end: a program that quits waits for no more than the file under way.
        m_queue =
            std::make_unique<SerialQueue>("pendril-icons", SerialQueue::StopPolicy::dropPending);
    }
    m_queue->post([this, folder = m_root + u'/' + appsFolder + u'/', skip = m_written,
                   writeFile = m_writeFile](const std::atomic<bool>& cancelled) {
        QSet<QString> written;
        const auto one = [&](const QString& name, const QByteArray& svg) {
            if (!skip.contains(name) && writeFile(folder + name + QStringLiteral(".svg"), svg)) {
                written.insert(name);
            }
        };
        for (const DialGlyph::State& state : everyDrawing()) {
            if (cancelled) {
                return;
            }
            one(DialIconFile::iconName(state), DialIconFile::document(state));
        }
        one(blankName, blankSvg);
        // Back on the main thread, where `this` is touched only while its receiver lives.
        QMetaObject::invokeMethod(
            &m_receiver, [this, written] { allWritten(written); }, Qt::QueuedConnection);
    });
}

void DialIconFolder::allWritten(const QSet<QString>& written)
{
    m_written.unite(written);
    m_writingAll = false;
    for (const std::function<void()>& done : std::exchange(m_whenWritten, {})) {
        done();
    }
}

void DialIconFolder::whenWritten(std::function<void()> done)
{
    if (m_writingAll) {
        m_whenWritten.append(std::move(done));
    } else {
        done();
    }
}

DialIconFolder::~DialIconFolder()
{
    // The writing thread stops first: nothing writes into the folder as it goes.
    m_queue.reset();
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
