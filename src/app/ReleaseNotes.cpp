/*
 * Reads release notes from a file and turns any failure into an empty list. Once caches one file's
 * decode per object, and all() keeps a single Once for the bundled resource in a function-local
 * static.
 */
#include "ReleaseNotes.h"

#include "core/json/JsonError.h"
#include "platform/Bundle.h"

#include <QFile>

namespace pendril::ReleaseNotes {

namespace {

// Release notes are a few kilobytes; a file far beyond that is not ours to decode.
constexpr qint64 sizeLimit = 4 * 1024 * 1024;

} // namespace

QList<ChangelogEntry> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > sizeLimit) {
        return {};
    }
    // Reading one byte past the limit catches a file that grew after the size check; size() alone
    // would not see that.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (bytes.size() > sizeLimit || file.error() != QFileDevice::NoError) {
        return {};
    }
    try {
        return Changelog::decode(bytes);
    } catch (const JsonError&) {
        return {};
    }
}

const QList<ChangelogEntry>& Once::all() const
{
    // call_once runs the read exactly once; concurrent callers block until m_entries is filled.
    std::call_once(m_once, [this] { m_entries = read(m_path); });
    return m_entries;
}

const QList<ChangelogEntry>& all()
{
    static const Once bundled(resource);
    return bundled.all();
}

std::optional<QString> currentVersion()
{
    return Bundle::main().shortVersion;
}

} // namespace pendril::ReleaseNotes
