#pragma once

#include "core/json/JsonValue.h"
#include "core/storage/Defaults.h"
#include "core/storage/FileSystem.h"
#include "core/storage/JSONStore.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QMap>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// The user defaults of one domain, kept in a JSON file in the XDG config folder. Every value is
// stored with its kind, in the form of a settings value in a backup, so a Boolean, an integer, a
// double, a text or a list of texts comes back as what it was, in this process and in later ones.
//
// The file is read once, when the object is made. A change takes effect at once in memory; the
// file is rewritten whole (atomically, and synced) once per turn of the event loop that made
// changes, so that an import of many values or a slider's every step costs one write; pending
// changes are written at once when the application quits and when the object is destroyed. A
// write that fails is logged and the changes stay pending for the next write. With no
// application object (no event loop) each change is written at once. An owner may take the
// timing of writes over (deferSaves). A file that cannot be read is set aside, never
// overwritten.
class DefaultsFile : public Defaults {
public:
    // A larger file is set aside unread: a real one holds a few kilobytes (every list at its
    // limit stays far below this), and reading one of this size takes milliseconds.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    // Reads the file at `path`; a missing file gives empty defaults and creates nothing. The
    // clock and calendar only name the copy of a damaged file.
    explicit DefaultsFile(QString path, const FileSystem& files = FileSystem::local(),
                          Clock clock = systemClock(), Calendar calendar = Calendar::system());
    // Two objects on one file would overwrite each other's changes.
    DefaultsFile(const DefaultsFile&) = delete;
    DefaultsFile& operator=(const DefaultsFile&) = delete;
    // Writes what is pending.
    ~DefaultsFile() override;

    // The standard domain: "Pendril/defaults.json" in the XDG config folder.
    static QString standardPath();

    // The file of the suite with that name: "<suite>/defaults.json" in the XDG config folder, or
    // none for a name that is not a plain identifier (letters, digits, '.', '-' and '_', not
    // starting with '.'), so a suite name can never point elsewhere.
    static std::optional<QString> suitePath(QStringView suite);

    // The suite's defaults, or none when its file does not exist (a suite is never created).
    static std::unique_ptr<DefaultsFile> openSuite(QStringView suite);

    const QString& path() const { return m_store.url(); }

    std::optional<DefaultsValue> value(const QString& key) const override;
    bool contains(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;
    void deferSaves(std::function<void(const QString& fileName)> changed) override;
    // Throws FileError, the changes staying pending; nothing when none are pending.
    void save() override;
    std::function<void()> takeSave() override;
    std::optional<Unreadable> unreadableAtOpening() const override { return m_unreadable; }

    // Writes pending changes now, logging a failure; nothing when none are pending.
    void flush();

private:
    // What the file holds: the values, and the entries of kinds this store cannot read, which
    // are written back unchanged.
    struct Entries {
        QMap<QString, DefaultsValue> values;
        QMap<QString, JsonValue> foreign;

        // Throws JsonError for a double that is not finite.
        void toJson(JsonWriter& json) const;
        // Throws JsonError when the file is not a JSON object.
        static Entries fromJson(const JsonValue& json);
    };

    void changed();
    void write() const;
    // What goes into the file: the values less those JSON cannot hold, with the foreign entries.
    Entries writable() const;

    JSONStore<Entries> m_store;
    Entries m_entries;
    // False when a damaged file could be neither moved nor copied: it must not be overwritten.
    bool m_writable = true;
    std::optional<Unreadable> m_unreadable;
    bool m_pending = false;
    // The owner that decides when to write, told of each change; none while the object writes
    // by itself.
    std::function<void(const QString& fileName)> m_onChange;
    // Fires on the next turn of the event loop after a change; also the context of the
    // connection to the application's quit, which ends with this object.
    QTimer m_saveTimer;
};

} // namespace pendril
