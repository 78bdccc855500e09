// The floor Pendril's footprint is measured against: a bare Qt tray item whose icon is drawn
// and set anew once a second, as a tray clock must. pendril-bare-tray, run by
// scripts/measure-footprint beside the program.

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <cmath>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSystemTrayIcon tray;
    const auto draw = [&tray] {
        // A hand that moves with the seconds, so each icon differs from the last.
        QPixmap picture(22, 22);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(QRectF(2, 2, 18, 18));
        const double angle = QTime::currentTime().second() * 6.0 * M_PI / 180.0;
        painter.drawLine(QPointF(11, 11),
                         QPointF(11 + 7 * std::sin(angle), 11 - 7 * std::cos(angle)));
        painter.end();
        tray.setIcon(QIcon(picture));
        tray.setToolTip(QTime::currentTime().toString());
    };
    draw();
    tray.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, draw);
    timer.start(1000);
    return QApplication::exec();
}
