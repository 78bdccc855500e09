// The shell's tests need widgets: they run in a QApplication on the offscreen platform unless
// the run chooses another (the tray test runs under a virtual X server).

#include "support/TestApplication.h"

#include <QApplication>

namespace pendril::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace pendril::test
