/*
 * Prepares a test process's environment. It fixes the time zone unless TZ is set, then points HOME
 * and the four XDG folders into the temporary home.
 */
#include "TestEnvironment.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pendril::test {

bool isolateEnvironment(const QTemporaryDir& home)
{
    if (std::getenv("TZ") == nullptr) {
        setenv("TZ", "America/New_York", 1);
    }
    // tzset makes the C library reread TZ, so local-time calls use it.
    tzset();

    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return false;
    }
    const QByteArray root = home.path().toUtf8();
    // setenv copies the strings, so root may go out of scope afterwards.
    setenv("HOME", root.constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    return true;
}

} // namespace pendril::test
