#pragma once

#include "core/json/LossyArray.h"
#include "core/json/StrictJson.h"
#include "core/storage/FileSystem.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <variant>

namespace pendril {

// How a stored type is read from JSON: its own fromJson, or, for a list, a JSON array of its
// elements. Writing needs no such form: the writer takes a record or a list of them.
template <typename T> struct JsonForm {
    static T fromJson(const JsonValue& json) { return T::fromJson(json); }
    // A whole text. Throws JsonError.
    static T fromText(const QByteArray& utf8) { return fromJson(StrictJson::decode(utf8)); }
};

template <typename Element> struct JsonForm<QList<Element>> {
    using Context = StrictJson::ReadContextOf<Element>;

    static QList<Element> fromJson(const JsonValue& json)
    {
        const JsonValue array = StrictJson::toArray(json, QStringLiteral("the file"));
        QList<Element> list;
        list.reserve(std::min<qsizetype>(array.size(), 65'536));
        // What the elements share is shared; the first failure fails the whole.
        Context context;
        for (const JsonValue& element : array.elements()) {
            list.append(Element::fromJson(element, &context));
            if (context.failed()) {
                throw JsonError(context.firstReason());
            }
        }
        return list;
    }

    // The same of a whole text, read one element at a time so that no tree of the whole text is
    // built. After a bad element the rest is still checked to be well-formed, so that a text
    // fails with the error that reading it whole would give.
    static QList<Element> fromText(const QByteArray& utf8)
    {
        JsonValue::ArrayReader reader(utf8);
        if (!reader.isArray()) {
            return fromJson(StrictJson::decode(utf8));
        }
        QList<Element> list;
        Context context;
        while (const std::optional<JsonValue> element = reader.next()) {
            if (context.failed()) {
                continue;
            }
            try {
                Element decoded = Element::fromJson(*element, &context);
                if (!context.failed()) {
                    list.append(std::move(decoded));
                }
            } catch (const JsonError& error) {
                context.fail([&] { return error.message(); });
            }
        }
        if (context.failed()) {
            throw JsonError(context.firstReason());
        }
        list.squeeze();
        return list;
    }
};

template <typename T> inline constexpr bool isQList = false;
template <typename Element> inline constexpr bool isQList<QList<Element>> = true;

// The file work of a store that does not depend on the record type.
class JSONStoreBase {
public:
    // Who may open the saved file: its owner alone (an existing file's stricter mode is kept),
    // or whoever the umask lets in.
    enum class FileAccess { unchanged, ownerOnly };

    // A larger data file is read as damaged (set aside, never read): far above the largest real
    // one (ten years of sessions write about 25 MB), and small enough that a hostile one is
    // refused before it can stall the start.
    static constexpr qint64 maxFileSize = 128 * 1024 * 1024;

    // The size past which a store's file is read as damaged, and what the journal calls such a
    // file ("a data file").
    struct SizeLimit {
        qint64 bytes = maxFileSize;
        QString fileKind = QStringLiteral("a data file");
    };

    const QString& url() const { return m_url; }

protected:
    JSONStoreBase(QString url, const FileSystem& files, Clock clock, Calendar calendar,
                  FileAccess access, SizeLimit limit);

    // Throws FileError when it cannot be told; the file then counts as unreadable, never as
    // missing, so that nothing is saved over it. MissingLinkTarget for a link that leads nowhere.
    bool exists() const;
    // Logs that the file cannot be reached through its link and gives the error's words; the
    // file is not set aside (moving the link would only break it).
    QString unreachable(const MissingLinkTarget& error) const;
    // Throws FileError, also for a file larger than the store's limit.
    QByteArray readBytes() const;
    // Moves the damaged file aside (copies it when it cannot be moved) and logs where it went;
    // none when it could be neither moved nor copied.
    std::optional<QString> setAside(const QString& readError) const;
    // Copies a partly read file beside itself and logs the skip and why the first entry failed;
    // false when no copy was made.
    bool keepCopy(qint64 skipped, const QString& firstReason) const;
    // Throws FileError; the old file is then unchanged.
    void saveBytes(const QByteArray& bytes) const;

private:
    QString backupURL(const QDateTime& now) const;

    QString m_url;
    const FileSystem* m_files;
    Clock m_clock;
    Calendar m_calendar;
    FileAccess m_access;
    SizeLimit m_limit;
};

// One JSON file holding one value of T, rewritten whole at each save. A damaged file is never
// lost: reading sets it aside under a ".corrupt-" name, or reports that it could not.
template <typename T> class JSONStore : public JSONStoreBase {
public:
    struct LoadResult {
        // The file existed and decoded.
        struct Loaded {
            T value;
            // Entries were skipped and no copy of the file could be made: they exist only in the
            // file, which must not be written over.
            bool copyFailed = false;
            friend bool operator==(const Loaded&, const Loaded&) = default;
        };
        // The file exists but could not be read or decoded; where it was moved or copied, none
        // when it is still in place with no copy.
        struct Unreadable {
            std::optional<QString> movedTo;
            // Why the file could not be reached, when a link on its way leads nowhere: the file
            // may be there once that place is, so it is left in place and never written over.
            std::optional<QString> unreachable;
            friend bool operator==(const Unreadable&, const Unreadable&) = default;
        };
        struct Missing {
            friend bool operator==(const Missing&, const Missing&) = default;
        };

        std::variant<Loaded, Unreadable, Missing> outcome;

        const Loaded* loaded() const { return std::get_if<Loaded>(&outcome); }
        const Unreadable* unreadable() const { return std::get_if<Unreadable>(&outcome); }
        bool missing() const { return std::holds_alternative<Missing>(outcome); }

        // Whether saving over the file would destroy data of which no copy exists.
        bool mustNotOverwrite() const
        {
            if (const Loaded* result = loaded()) {
                return result->copyFailed;
            }
            const Unreadable* result = unreadable();
            return result && !result->movedTo;
        }

        friend bool operator==(const LoadResult&, const LoadResult&) = default;
    };

    // The clock and calendar only name set-aside files.
    explicit JSONStore(QString url, const FileSystem& files = FileSystem::local(),
                       Clock clock = systemClock(), Calendar calendar = Calendar::system(),
                       FileAccess access = FileAccess::ownerOnly, SizeLimit limit = {})
        : JSONStoreBase(std::move(url), files, std::move(clock), std::move(calendar), access,
                        std::move(limit))
    {
    }

    // The whole file decodes, or it is unreadable. Never writes the file itself.
    LoadResult read() const
    {
        try {
            if (!exists()) {
                return {typename LoadResult::Missing{}};
            }
            return {typename LoadResult::Loaded{JsonForm<T>::fromText(readBytes())}};
        } catch (const MissingLinkTarget& error) {
            return {typename LoadResult::Unreadable{std::nullopt, unreachable(error)}};
        } catch (const JsonError& error) {
            return {typename LoadResult::Unreadable{setAside(error.message()), std::nullopt}};
        } catch (const FileError& error) {
            return {typename LoadResult::Unreadable{setAside(error.detail()), std::nullopt}};
        }
    }

    // Keeps every entry that decodes; when some do not, a copy of the file as it was is kept
    // beside it, since the next save writes only the kept ones.
    LoadResult readLossy() const requires isQList<T>
    {
        using Lossy = LossyArray<typename T::value_type>;
        Lossy lossy;
        try {
            if (!exists()) {
                return {typename LoadResult::Missing{}};
            }
            lossy = Lossy::fromText(readBytes(), QStringLiteral("the file"));
        } catch (const MissingLinkTarget& error) {
            return {typename LoadResult::Unreadable{std::nullopt, unreachable(error)}};
        } catch (const JsonError& error) {
            return {typename LoadResult::Unreadable{setAside(error.message()), std::nullopt}};
        } catch (const FileError& error) {
            return {typename LoadResult::Unreadable{setAside(error.detail()), std::nullopt}};
        }
        const bool copyFailed = lossy.skipped > 0 && !keepCopy(lossy.skipped, lossy.firstReason);
        return {typename LoadResult::Loaded{std::move(lossy.elements), copyFailed}};
    }

    // Throws JsonError (nothing on disk changes) or FileError.
    void save(const T& value) const { saveEncoded(encode(value)); }

    // A save in two steps, so that the encoding may run apart from the data's owner: encode()
    // reads nothing but the value it is given, so it may take, on another thread, a copy of the
    // data made on the owner's (copies of records share only what no one changes: implicitly
    // shared lists and texts, and the pools of app usage). Throws JsonError.
    static QByteArray encode(const T& value) { return StrictJson::encode(value); }
    // Writes what encode() gave. Throws FileError; the old file is then unchanged.
    void saveEncoded(const QByteArray& bytes) const { saveBytes(bytes); }
};

} // namespace pendril
