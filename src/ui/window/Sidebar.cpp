#include "Sidebar.h"

#include "SidebarRow.h"
#include "ui/look/Theme.h"

#include <QButtonGroup>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pendril {

namespace {

// A thin horizontal rule in the window's divider colour.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(Theme::Role::primary, Theme::scheme(), 0.10));
    }
};

} // namespace

Sidebar::Sidebar(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setFixedWidth(fixedWidth);
    m_group->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);

    addRow(Pane::statistics);
    auto* divider = new QWidget(this);
    auto* dividerLayout = new QVBoxLayout(divider);
    dividerLayout->setContentsMargins(8, 8, 8, 8);
    dividerLayout->addWidget(new Rule(divider));
    layout->addWidget(divider);
    for (const Pane pane : {Pane::general, Pane::timer, Pane::focus, Pane::music, Pane::goals}) {
        addRow(pane);
    }
    layout->addSpacerItem(new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));
    addRow(Pane::whatsNew);
    setSelection(m_selection);
}

void Sidebar::addRow(Pane pane)
{
    auto* row = new SidebarRow(pane, this);
    m_rows[pane] = row;
    m_group->addButton(row);
    layout()->addWidget(row);
    connect(row, &QAbstractButton::clicked, this, [this, pane] { emit picked(pane); });
}

void Sidebar::setSelection(Pane pane)
{
    m_selection = pane;
    for (const auto& [rowPane, row] : m_rows) {
        const QSignalBlocker blocker(row);
        row->setChecked(rowPane == pane);
    }
}

} // namespace pendril
