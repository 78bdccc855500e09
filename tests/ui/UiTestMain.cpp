// The main of the view tests: the isolated environment of every test, a widget application on
// the offscreen platform (no display needed), and animations that land at once.

#include "support/TestEnvironment.h"
#include "ui/look/SpringAnimation.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!pendril::test::isolateEnvironment(home)) {
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No desktop settings may leak in: the portal is never asked and styles stay the default.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication application(argc, argv);
    pendril::SpringAnimation::setLandAtOnce(true);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
