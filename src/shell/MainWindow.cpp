/*
 * Builds the main window around one PendrilWindowView that fills it edge to edge, and keeps the
 * window title in step with the view's.
 */
#include "MainWindow.h"

#include "ui/look/PendrilWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace pendril {

MainWindow::MainWindow(WindowEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(new PendrilWindowView(std::move(environment), this))
{
    setMinimumSize(minimumContentSize);
    resize(contentSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(m_view->title());
    connect(m_view, &PendrilWindowView::titleChanged, this, &QWidget::setWindowTitle);
    PendrilWindow::apply(this);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Sent before accepting, while the window is still shown.
    emit closing();
    // Hidden, never deleted: the coordinator shows this same window again.
    event->accept();
}

} // namespace pendril
