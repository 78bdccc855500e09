#include "BuildInfo.h"
#include "platform/Bundle.h"

namespace pendril {

Bundle Bundle::main()
{
    // Builds are not signed for self-update, so no signing key is declared.
    return Bundle{QStringLiteral(PENDRIL_VERSION), QStringLiteral(PENDRIL_BUILD), std::nullopt};
}

} // namespace pendril
