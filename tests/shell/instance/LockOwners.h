#pragma once

#include "shell/instance/LockOwner.h"

namespace pendril::test {

// Pendril as it ran on another machine, as its lock file names it.
inline LockOwner anotherMachine()
{
    LockOwner owner;
    owner.pid = 4242;
    owner.processName = QStringLiteral("pendril");
    owner.hostName = QStringLiteral("laptop-at-home");
    owner.machineID = "0123456789abcdef0123456789abcdef";
    owner.bootID = "11111111-2222-3333-4444-555555555555";
    return owner;
}

} // namespace pendril::test
