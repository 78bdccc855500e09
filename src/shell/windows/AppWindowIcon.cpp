#include "shell/windows/AppWindowIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace pendril {

QIcon bundledAppIcon()
{
    // Drawn here rather than left to an icon-engine plugin that may not be installed; the X11
    // window icon property is made from these sizes.
    QSvgRenderer renderer(QStringLiteral(":/pendril/app/pendril.svg"));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void useAppWindowIcon()
{
    if (QApplication::windowIcon().isNull()) {
        const QString name = QStringLiteral("pendril");
        QApplication::setWindowIcon(QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name)
                                                              : bundledAppIcon());
    }
}

} // namespace pendril
