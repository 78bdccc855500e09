#pragma once

#include <QString>

#include <optional>

namespace pendril {

// What the program knows about its own build: the version shown to the user, the build that
// tells one installed build from the next, and whether self-update is configured.
struct Bundle {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    // Present (even empty) only when builds are signed for self-update.
    std::optional<QString> updateSigningKey;

    // The running program's values, fixed when it was built.
    static Bundle main();
};

} // namespace pendril
