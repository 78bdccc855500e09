#pragma once

#include <QCoreApplication>

#include <memory>

namespace pendril::test {

// The application object the test main runs the tests in: a QCoreApplication by default
// (support/TestApplication.cpp). A test executable that needs widgets defines this function in
// its own sources; the linker then takes that definition and never pulls the default from the
// support library.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

} // namespace pendril::test
