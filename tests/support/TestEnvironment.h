#pragma once

class QTemporaryDir;

namespace pendril::test {

// What every test main does first: a fixed zone with daylight saving unless the run sets its
// own, and HOME and the XDG folders inside `home`, so no test touches a real home. False (with a
// line on standard error) when `home` could not be made.
bool isolateEnvironment(const QTemporaryDir& home);

} // namespace pendril::test
