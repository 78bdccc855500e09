#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace pendril {

// A control's two-way tie to a stored value: how to read it, how to write it, and the change
// signals after which it may read differently. The form kit writes only from the control's
// user-driven signal and moves the control under a QSignalBlocker when a change signal fires,
// so a change that comes from the model is never written back.
template <typename Value> class Binding {
public:
    Binding(std::function<Value()> get, std::function<void(const Value&)> set)
        : m_get(std::move(get))
        , m_set(std::move(set))
    {
    }

    // Adds a change signal of `sender` (any signature) after which get() is read again.
    template <typename Sender, typename Signal> Binding& on(const Sender* sender, Signal signal)
    {
        m_follows << [sender, signal](QObject* context, const std::function<void()>& refresh) {
            QObject::connect(sender, signal, context, [refresh] { refresh(); });
        };
        return *this;
    }

    Value get() const { return m_get(); }
    void set(const Value& value) const { m_set(value); }

    // Runs `refresh` after each change signal while `context` lives.
    void follow(QObject* context, const std::function<void()>& refresh) const
    {
        for (const auto& connect : m_follows) {
            connect(context, refresh);
        }
    }

private:
    std::function<Value()> m_get;
    std::function<void(const Value&)> m_set;
    QList<std::function<void(QObject*, const std::function<void()>&)>> m_follows;
};

// A binding to a property of an observable object: its getter, its setter and its change
// signal, e.g. bind(settings, &AppSettings::playEndSound, &AppSettings::setPlayEndSound,
// &AppSettings::playEndSoundChanged).
template <typename Owner, typename Getter, typename Setter, typename Signal>
auto bind(Owner& owner, Getter get, Setter set, Signal changed)
{
    using Value = std::decay_t<std::invoke_result_t<Getter, const Owner&>>;
    Owner* object = &owner;
    Binding<Value> binding([object, get] { return std::invoke(get, *object); },
                           [object, set](const Value& value) { std::invoke(set, *object, value); });
    binding.on(object, changed);
    return binding;
}

} // namespace pendril
