#include "Sidebar.h"

#include "SidebarRow.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Theme.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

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
    row->installEventFilter(this);
    connect(row, &QAbstractButton::clicked, this, [this, pane] { emit picked(pane); });
}

void Sidebar::setSelection(Pane pane)
{
    m_selection = pane;
    const SidebarRow* focused = nullptr;
    for (const auto& [rowPane, row] : m_rows) {
        const QSignalBlocker blocker(row);
        row->setChecked(rowPane == pane);
        // One stop for Tab: the selected row; a click focuses any row.
        row->setFocusPolicy(rowPane == pane ? Qt::StrongFocus : Qt::ClickFocus);
        // The window's focus, active or not: a shortcut pressed in the popover changes the pane
        // of a window behind it, whose focus comes back when it is raised.
        if (window()->focusWidget() == row) {
            focused = row;
        }
    }
    // The focus (and a keyboard's ring) goes with the selection, never staying on a row that
    // is no longer selected.
    SidebarRow* selected = m_rows.at(pane);
    if (focused != nullptr && focused != selected) {
        FocusRing::handOver(focused, selected);
    } else if (focused == nullptr && window()->focusWidget() == nullptr) {
        // A window opened on a pane (What's New from the popover's menu) starts on its row, so a
        // screen reader says which page shows, not the first row's name.
        selected->setFocus(Qt::OtherFocusReason);
    }
    if (selected != m_lastSelected) {
        if (m_lastSelected != nullptr) {
            AccessibleNotice::selectedChanged(*m_lastSelected);
        }
        AccessibleNotice::selectedChanged(*selected);
        m_lastSelected = selected;
    }
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // The arrows, Home and End move the selection through the list, as in a desktop's sidebar.
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto last = qsizetype(allPanes.size()) - 1;
    const auto at =
        qsizetype(std::find(allPanes.begin(), allPanes.end(), m_selection) - allPanes.begin());
    qsizetype next = at;
    switch (key->key()) {
    case Qt::Key_Up:
        next = std::max<qsizetype>(at - 1, 0);
        break;
    case Qt::Key_Down:
        next = std::min<qsizetype>(at + 1, last);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // The keyboard moves the selection: the ring goes along with the focus.
    FocusRing::markKeyboardFocus(qobject_cast<QWidget*>(watched));
    if (next != at) {
        emit picked(allPanes[std::size_t(next)]);
    }
    return true;
}

} // namespace pendril
