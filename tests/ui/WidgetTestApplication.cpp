// The view tests need widgets: a QApplication on the offscreen platform (no display needed),
// with every animation landing at once unless a test turns that off for itself.

#include "support/TestApplication.h"
#include "ui/look/SpringAnimation.h"

#include <QApplication>

namespace pendril::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    SpringAnimation::setLandAtOnce(true);
    return application;
}

} // namespace pendril::test
