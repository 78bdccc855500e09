#pragma once

#include "ui/look/Theme.h"

#include <QApplication>

namespace pendril::test {

// Applies a scheme's palette to the application for one scope, then restores the earlier one.
// The change reaches widgets through the event queue, as a desktop's scheme change does, so both
// ends let it through.
class ApplicationScheme {
public:
    explicit ApplicationScheme(ColorScheme scheme)
    {
        QApplication::setPalette(Theme::palette(scheme));
        QApplication::processEvents();
    }
    ~ApplicationScheme()
    {
        QApplication::setPalette(m_saved);
        QApplication::processEvents();
    }
    ApplicationScheme(const ApplicationScheme&) = delete;
    ApplicationScheme& operator=(const ApplicationScheme&) = delete;

private:
    QPalette m_saved = QApplication::palette();
};

} // namespace pendril::test
