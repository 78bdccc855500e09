/*
 * Opens a QLibrary on demand and reports, as text, why it failed to load or which required
 * functions were not found.
 */
#include "DynamicLibrary.h"

namespace pendril {

DynamicLibrary::DynamicLibrary(const QString& name, int majorVersion)
    : m_library(name, majorVersion)
{
}

std::optional<QString> DynamicLibrary::open()
{
    // A library that is already loaded counts as opened, so a second call returns none.
    if (m_library.isLoaded() || m_library.load()) {
        return std::nullopt;
    }
    return m_library.errorString();
}

std::optional<QString> DynamicLibrary::missingFunctions() const
{
    if (m_missing.isEmpty()) {
        return std::nullopt;
    }
    return m_library.fileName() + QStringLiteral(" lacks ") + m_missing.join(QStringLiteral(", "));
}

} // namespace pendril
