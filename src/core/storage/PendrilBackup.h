#pragma once

#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/storage/FileSystem.h"
#include "core/storage/SettingValue.h"
#include "core/time/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace pendril {

// The one document that holds all of the user's data outside the data folder: tasks, session
// history, current task and stored settings. Backups and exports are such documents.
struct PendrilBackup {
    static inline const QString formatName = QStringLiteral("pendril-backup");
    static constexpr qint64 currentSchema = 1;
    static constexpr qint64 maxFileSize = 50 * 1024 * 1024;

    // Why a file is not an acceptable document; description() is the text the user sees.
    class Problem : public std::exception {
    public:
        enum class Kind { newerVersion, invalid, tooLarge, notABackup };

        static Problem newerVersion(qint64 schemaVersion);
        static Problem invalid(const QString& reason);
        static Problem tooLarge();
        static Problem notABackup();

        Kind kind() const { return m_kind; }
        // The file's schema version, for newerVersion.
        qint64 schemaVersion() const { return m_schemaVersion; }
        // The lower-case reason, for invalid.
        const QString& reason() const { return m_reason; }

        QString description() const;
        const char* what() const noexcept override { return m_what.constData(); }

        friend bool operator==(const Problem& a, const Problem& b)
        {
            return a.m_kind == b.m_kind && a.m_schemaVersion == b.m_schemaVersion &&
                   a.m_reason == b.m_reason;
        }

    private:
        Problem(Kind kind, qint64 schemaVersion, QString reason);

        Kind m_kind;
        qint64 m_schemaVersion;
        QString m_reason;
        QByteArray m_what;
    };

    // The current data with a document's sessions and tasks added by id.
    struct Merged {
        TaskList tasks;
        QList<FocusSession> sessions;
        friend bool operator==(const Merged&, const Merged&) = default;
    };

    QString format = formatName;
    qint64 schemaVersion = currentSchema;
    QString appVersion;
    QDateTime exportedAt;
    TaskList tasks;
    QList<FocusSession> sessions;
    std::optional<QUuid> currentTaskID;
    QMap<QString, SettingValue> settings;

    PendrilBackup() = default;
    PendrilBackup(QString appVersion, QDateTime exportedAt, TaskList tasks,
                  QList<FocusSession> sessions, std::optional<QUuid> currentTaskID,
                  QMap<QString, SettingValue> settings);

    // UTF-8 JSON, pretty-printed with sorted keys; validates nothing. Throws JsonError for a
    // value with no JSON form (a number that is not finite, a date that cannot be written).
    QByteArray encoded() const;

    // A checked document, or a Problem: the size first (nothing larger than maxFileSize is
    // parsed), then the format tag, the schema version, the contents and the validation rules.
    // `clock` gives the "now" that session starts may not run far ahead of.
    static PendrilBackup decode(const QByteArray& bytes, const Clock& clock);

    // decode() of a file whose size is checked before any of it is read. Throws Problem, or
    // FileError when the file cannot be read.
    static PendrilBackup decodeFile(const QString& path, const FileSystem& files,
                                    const Clock& clock);

    // The current data wins every conflict; the document's current task and settings take no
    // part. The document is not changed.
    Merged merged(const TaskList& currentTasks, const QList<FocusSession>& currentSessions) const;

    // "3 tasks · 1 session": every task, focus sessions only.
    QString summary() const;

    friend bool operator==(const PendrilBackup& a, const PendrilBackup& b);
};

} // namespace pendril
