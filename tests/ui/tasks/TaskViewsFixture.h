#pragma once

#include "app/AppModelHarness.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace pendril::test {

// The task titles of the model's list, in order.
inline QStringList titles(const AppModel& model)
{
    QStringList result;
    for (const TaskItem& item : model.tasks().items()) {
        result << item.title;
    }
    return result;
}

// Shows a top-level widget and makes it the active window, so that focus behaves as on a desktop.
inline bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace pendril::test
