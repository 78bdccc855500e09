#include "MainWindow.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/PendrilWindow.h"
#include "ui/look/ScrollSurface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pendril {

MainWindow::MainWindow(WindowEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(new PendrilWindowView(std::move(environment), this))
{
    // A window to assistive technologies (a bare widget would be a filler), named by its title.
    AccessibleTraits::attach(*this, {.role = QAccessible::Window});
    setMinimumSize(leastSize());
    resize(contentSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content scrolls only in a window held smaller than its least size, on a screen too
    // small for that.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_view);
    // Where both bars show, the corner between them is the window's surface too.
    scroll->setCornerWidget(new QWidget(scroll));
    ScrollSurface::apply(*scroll);
    layout->addWidget(scroll);
    setWindowTitle(m_view->title());
    connect(m_view, &PendrilWindowView::titleChanged, this, &QWidget::setWindowTitle);
    PendrilWindow::apply(this);
}

QSize MainWindow::leastSize()
{
    // A Wayland compositor sizes the window itself (a tiling one to its tile) and cuts off what
    // lies past that: there the content scrolls at any size.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return {1, 1};
    }
    return minimumContentSize;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    // Hidden, never deleted: the coordinator shows this same window again.
    event->accept();
}

} // namespace pendril
