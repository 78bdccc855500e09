// The settings file as the program starts on it: read into the typed store (damaged files are
// set aside, here in memory), then every setting read through the settings model.

#include "FuzzSupport.h"
#include "platform/linux/files/DefaultsFile.h"
#include "settings/AppSettings.h"

#include <QTimeZone>

using namespace pendril;

namespace {

// One file in memory: read and written there; moves and copies of a damaged file succeed
// without keeping anything.
class MemoryFile : public FileSystem {
public:
    explicit MemoryFile(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    bool exists(const QString&) const override { return true; }
    QList<FileEntry> listFiles(const QString&) const override { return {}; }
    void remove(const QString&) const override {}
    std::optional<QByteArray> read(const QString&, qint64 limit) const override
    {
        if (m_bytes.size() > limit) {
            return std::nullopt;
        }
        return m_bytes;
    }
    void makeFolder(const QString&) const override {}
    void write(const QString&, const QByteArray& bytes) const override { m_bytes = bytes; }
    void writePrivate(const QString&, const QByteArray& bytes) const override { m_bytes = bytes; }
    void move(const QString&, const QString&) const override {}
    void copy(const QString&, const QString&) const override {}

private:
    mutable QByteArray m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog log;
    const MemoryFile file(fuzz::bytesOf(data, size));
    DefaultsFile defaults(
        QStringLiteral("/fuzz/defaults.json"), file,
        [] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC); },
        Calendar(QTimeZone::utc()));
    AppSettings settings(defaults);
    // Reading every setting repairs what is out of range; the export carries what is stored.
    settings.timerConfig();
    settings.exportValues();
    return 0;
}
