#include "shell/windows/AppWindowIcon.h"

#include <QApplication>
#include <QIcon>

namespace pendril {

void useAppWindowIcon()
{
    if (QApplication::windowIcon().isNull()) {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pendril")));
    }
}

} // namespace pendril
