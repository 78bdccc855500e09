#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace pendril {

// One stored defaults value with its kind: a Boolean, an integer, a double, a text or a list of
// texts. The kind survives a write and a read, so an integer never comes back as a double.
using DefaultsValue = std::variant<bool, qint64, double, QString, QStringList>;

// A typed key-value store for user preferences: the settings, the current task and the
// program's own markers live in one.
class Defaults {
public:
    virtual ~Defaults() = default;

    // The stored value with its kind, or none when the key has no value.
    virtual std::optional<DefaultsValue> value(const QString& key) const = 0;
    // Whether anything is stored under the key, a value of a kind this store cannot read
    // included.
    virtual bool contains(const QString& key) const = 0;
    virtual void setValue(const QString& key, const DefaultsValue& value) = 0;
    virtual void remove(const QString& key) = 0;
    // The text stored under the key; none when the key holds no value or one of another kind.
    std::optional<QString> text(const QString& key) const
    {
        const std::optional<DefaultsValue> stored = value(key);
        const QString* found = stored ? std::get_if<QString>(&*stored) : nullptr;
        return found ? std::optional(*found) : std::nullopt;
    }

    // Who decides when changes are written: by default the store itself. Given a callback, a
    // store that keeps its values in a file calls it with the file's name (last path component)
    // after each change and writes only when save() is called; an empty callback gives the
    // writing back to the store. A store that keeps nothing outside memory ignores it.
    virtual void deferSaves(std::function<void(const QString& fileName)> changed)
    {
        static_cast<void>(changed);
    }
    // Writes the changes not written yet; throws FileError when that fails, and they then stay
    // unwritten for the next try. Nothing to do for a store that keeps nothing outside memory.
    virtual void save() {}
    // The write of the changes not written yet, as they are now, for an owner that writes them
    // on another thread: the write reads only what it holds and throws FileError. From then on
    // the store counts them as written; the owner keeps a failed write to try it again. Empty
    // when nothing waits, and for a store that keeps nothing outside memory.
    virtual std::function<void()> takeSave() { return {}; }

    // A file of these defaults that could not be read when they were opened, so that the user
    // can be told: the defaults then start empty, and the file was set aside.
    struct Unreadable {
        // The file's name in its folder: the copy set aside, or none when the file could be
        // neither moved nor copied and stays in place, never to be written over.
        std::optional<QString> keptAs;
        // Why the file could not be reached, when a link on its way leads nowhere; the file is
        // then left in place and never written over in this run.
        std::optional<QString> unreachable;
        // The file's own name, as a change names it (deferSaves).
        QString fileName;
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    // None when the defaults were read, or when there was nothing to read.
    virtual std::optional<Unreadable> unreadableAtOpening() const { return std::nullopt; }

protected:
    Defaults() = default;
    Defaults(const Defaults&) = default;
    Defaults& operator=(const Defaults&) = default;
};

} // namespace pendril
