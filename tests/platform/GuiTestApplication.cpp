// The desktop tests need a GUI application for icons: offscreen unless the run chooses another.

#include "support/TestApplication.h"

#include <QGuiApplication>

namespace pendril::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace pendril::test
