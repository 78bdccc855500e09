// The main of every test executable without widgets: an isolated environment (see
// TestEnvironment.h) and a Qt application.

#include "TestEnvironment.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!pendril::test::isolateEnvironment(home)) {
        return 1;
    }
    QCoreApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
