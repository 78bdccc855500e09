/*
 * Default application factory: a plain QCoreApplication built from the test's arguments.
 */
#include "support/TestApplication.h"

namespace pendril::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace pendril::test
