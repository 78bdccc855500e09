// The main of every test executable: a fixed zone with daylight saving unless the run sets its
// own, XDG folders in a temporary folder so no test touches a real home, the tests' own font
// set-up so that text measures the same whatever fonts the machine has, and a Qt application
// (support/TestApplication.h).

#include "support/TestApplication.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    if (std::getenv("TZ") == nullptr) {
        setenv("TZ", "America/New_York", 1);
    }
    tzset();
    // Also for the programs the tests start.
    setenv("FONTCONFIG_FILE", PENDRIL_TEST_FONTCONFIG, 1);
    unsetenv("FONTCONFIG_PATH");
    unsetenv("FONTCONFIG_SYSROOT");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    const QByteArray root = home.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);

    const auto application = pendril::test::makeApplication(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
