// The shell's tests need widgets: they run in a QApplication on the offscreen platform unless
// the run chooses another (the tray test runs under a virtual X server). The offscreen screen is
// made desktop-sized (its default 800 x 600 is smaller than the main window).

#include "support/TestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace pendril::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The test main has made HOME a temporary folder of this run.
        const QString config = QDir(qEnvironmentVariable("HOME")).filePath("offscreen.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1440,
                           "height": 900, "logicalDpi": 96, "dpr": 1}]})");
            file.close();
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace pendril::test
