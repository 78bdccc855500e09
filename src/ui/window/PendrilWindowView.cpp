#include "PendrilWindowView.h"

#include "PaneFactory.h"
#include "Sidebar.h"
#include "app/AppModel.h"
#include "ui/look/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace pendril {

namespace {

// The standard divider between the sidebar and the detail area.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(Theme::Role::primary, Theme::scheme(), 0.10));
    }
};

} // namespace

PendrilWindowView::PendrilWindowView(WindowEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_sidebar(new Sidebar(this))
    , m_detailArea(new QWidget(this))
    , m_detailLayout(new QVBoxLayout(m_detailArea))
{
    Q_ASSERT(m_environment.model != nullptr);
    setMinimumSize(minimumContentSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_detailArea, 1);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    AppModel& model = *m_environment.model;
    // The row writes without comparing; the model ignores the pane it already shows.
    connect(m_sidebar, &Sidebar::picked, &model, &AppModel::setWindowPane);
    connect(&model, &AppModel::windowPaneChanged, this, &PendrilWindowView::showPane);
    showPane();
}

QString PendrilWindowView::title() const
{
    return pendril::title(m_environment.model->windowPane());
}

void PendrilWindowView::showPane()
{
    const Pane pane = m_environment.model->windowPane();
    m_sidebar->setSelection(pane);
    // The old view goes with whatever it held that was not stored. Deleted once control is
    // back in the event loop: the change may come from a click inside that very view (About's
    // What's New button).
    if (m_detail) {
        m_detail->hide();
        m_detailLayout->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = PaneFactory::make(pane, m_environment, m_detailArea);
    m_detailLayout->addWidget(m_detail);
    setWindowTitle(title());
    emit titleChanged(title());
}

} // namespace pendril
