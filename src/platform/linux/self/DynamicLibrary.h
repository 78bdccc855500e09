#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <optional>

namespace pendril {

// A system library opened when first needed instead of linked, so that a run that never needs
// it never maps it (nor the libraries it pulls in). Its functions are looked up by name into
// pointers typed as its headers declare them. The library stays mapped once opened: its
// threads and callbacks may outlive any one user.
class DynamicLibrary {
public:
    // `name` without "lib" and ".so", and the major version of the file name: ("SDL2-2.0", 0)
    // opens "libSDL2-2.0.so.0".
    DynamicLibrary(const QString& name, int majorVersion);

    // Opens the library; none when it opened, else why not.
    std::optional<QString> open();

    // Looks `symbol` up into `function`; null when missing, which a required one notes.
    template <typename Function>
    void bind(Function*& function, const char* symbol, bool required = true)
    {
        function = reinterpret_cast<Function*>(m_library.resolve(symbol));
        if (function == nullptr && required) {
            m_missing << QString::fromLatin1(symbol);
        }
    }

    // None when every bound function was found, else which were not.
    std::optional<QString> missingFunctions() const;

private:
    QLibrary m_library;
    QStringList m_missing;
};

} // namespace pendril
