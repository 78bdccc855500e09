/*
 * Opens the library by name with major version 0 and binds five functions into a shared table. It
 * returns text when the library does not open or when any function is missing.
 */
#include "CanberraLibrary.h"

#include "platform/linux/self/DynamicLibrary.h"

namespace pendril {

CanberraLibrary::Loaded CanberraLibrary::load()
{
    DynamicLibrary library(QStringLiteral("canberra"), 0);
    if (const std::optional<QString> error = library.open()) {
        return *error;
    }
    auto canberra = std::make_shared<CanberraLibrary>();
    library.bind(canberra->contextCreate, "ca_context_create");
    library.bind(canberra->contextDestroy, "ca_context_destroy");
    library.bind(canberra->contextChangeProps, "ca_context_change_props");
    library.bind(canberra->contextPlay, "ca_context_play");
    library.bind(canberra->errorText, "ca_strerror");
    if (const std::optional<QString> missing = library.missingFunctions()) {
        return *missing;
    }
    // Handed out as const, so holders cannot replace a function pointer.
    return std::shared_ptr<const CanberraLibrary>(std::move(canberra));
}

} // namespace pendril
