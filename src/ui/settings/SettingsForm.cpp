/*
 * Makes a vertically scrolling pane whose single column widget stacks sections above a trailing
 * stretch. A filter on the vertical scroll bar refits the right margin each time the bar shows or
 * hides.
 */
#include "SettingsForm.h"

#include "ui/look/ScrollSurface.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pendril {

namespace {

constexpr QMargins margins(20, 20, 20, 24);

} // namespace

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent)
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through the form's controls (each scrolled into view); the column itself is no
    // stop.
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(margins);
    m_layout->setSpacing(22);
    // The stretch stays last: sections go in at count() - 1, above it, so the form packs to the
    // top.
    m_layout->addStretch(1);
    setWidget(m_column);
    ScrollSurface::apply(*this);
    verticalScrollBar()->installEventFilter(this);
}

bool SettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        fitMargins();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SettingsForm::fitMargins()
{
    const QScrollBar* bar = verticalScrollBar();
    // A scroll bar hint 14 px wide leaves a right margin of 6; a bar wider than 20 px leaves 0.
    const int gutter = bar->isVisibleTo(this) ? bar->sizeHint().width() : 0;
    m_layout->setContentsMargins(margins.left(), margins.top(),
                                 std::max(margins.right() - gutter, 0), margins.bottom());
}

FormSection* SettingsForm::addSection(const QString& header, const QString& footer)
{
    auto* section = new FormSection(header, footer, m_column);
    appendSection(section);
    return section;
}

void SettingsForm::appendSection(FormSection* section)
{
    section->setParent(m_column);
    m_layout->insertWidget(m_layout->count() - 1, section);
}

QList<FormSection*> SettingsForm::sections() const
{
    // Direct children only, so a section nested inside another widget is not listed.
    return m_column->findChildren<FormSection*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace pendril
