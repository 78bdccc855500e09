#pragma once

#include "core/Clock.h"
#include "core/Defaults.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// The user defaults of one domain, kept in a JSON file in the XDG config folder. Every value is
// stored with its kind, so a Boolean, an integer, a double, a text or a list of texts comes back
// as what it was, in this process and in later ones.
//
// The file is read once, when the object is made; every change rewrites it at once, atomically.
// A file that cannot be read is set aside, never overwritten.
class DefaultsFile : public Defaults {
public:
    // Moving and copying a damaged file out of the way; each gives none when it worked, or the
    // error. Tests replace them, since permission bits cannot make a file operation fail for root.
    struct FileMoves {
        std::function<std::optional<QString>(const QString& from, const QString& to)> move;
        std::function<std::optional<QString>(const QString& from, const QString& to)> copy;

        // The real file system; neither replaces an existing file.
        static FileMoves real();
    };

    // Reads the file at `path`; a missing file gives empty defaults and creates nothing. The
    // clock names a damaged file's copy.
    DefaultsFile(QString path, Clock clock, FileMoves moves = FileMoves::real());

    // The standard domain: "Pendril/defaults.json" in the XDG config folder.
    static QString standardPath();

    // The file of the suite with that name: "<suite>/defaults.json" in the XDG config folder, or
    // none for a name that is not a plain identifier (letters, digits, '.', '-' and '_', not
    // starting with '.'), so a suite name can never point elsewhere.
    static std::optional<QString> suitePath(QStringView suite);

    // The suite's defaults, or none when its file does not exist (a suite is never created).
    static std::unique_ptr<DefaultsFile> openSuite(QStringView suite, Clock clock);

    const QString& path() const { return m_path; }

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

private:
    void load();
    void setAside(const QString& readError);
    void save() const;

    QString m_path;
    Clock m_clock;
    FileMoves m_moves;
    QMap<QString, DefaultsValue> m_values;
    // Entries of a kind this store cannot read: kept as they are and written back unchanged.
    QJsonObject m_foreign;
    // False when a damaged file could be neither moved nor copied: it must not be overwritten.
    bool m_writable = true;
};

} // namespace pendril
