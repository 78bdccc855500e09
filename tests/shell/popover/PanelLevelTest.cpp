/*
 * Checks panelLevel against a table of focus situations: the panel drops to the normal level only
 * while the main window has the focus and is not the window closing, and it floats in every other
 * case.
 */
#include "shell/popover/PanelLevel.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace pendril;

TEST(PanelLevel, DropsOnlyWhileTheMainWindowIsFocused)
{
    QObject panel;
    QObject main;
    QObject other;
    const struct {
        const char* what;
        const QObject* focused;
        const QObject* closing;
        const QObject* mainWindow;
        // The level panelLevel is expected to return for that case's focused, closing and main
        // window.
        PanelLevel level;
    } cases[] = {
        {"main window focused", &main, nullptr, &main, PanelLevel::normal},
        {"nothing focused", nullptr, nullptr, &main, PanelLevel::floating},
        {"panel focused", &panel, nullptr, &main, PanelLevel::floating},
        {"focused main window closing", &main, &main, &main, PanelLevel::floating},
        {"another window focused", &other, nullptr, &main, PanelLevel::floating},
        {"no main window yet", &other, nullptr, nullptr, PanelLevel::floating},
        {"another window closing", &main, &other, &main, PanelLevel::normal},
    };
    for (const auto& c : cases) {
        // The panel's own address is passed in every case, so "panel focused" checks that the
        // panel's own focus keeps it floating; the case name labels any failure.
        EXPECT_EQ(panelLevel(c.focused, &panel, c.closing, c.mainWindow), c.level) << c.what;
    }
}
