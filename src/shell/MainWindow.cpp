#include "MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pendril {

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setMinimumSize(minimumContentSize);
    resize(contentSize);
    auto* layout = new QVBoxLayout(this);
    auto* placeholder = new QLabel(QStringLiteral("Statistics and settings come here."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setTextFormat(Qt::PlainText);
    layout->addWidget(placeholder);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    // Hidden, never deleted: the coordinator shows this same window again.
    event->accept();
}

} // namespace pendril
