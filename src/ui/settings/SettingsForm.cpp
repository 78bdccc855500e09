#include "SettingsForm.h"

#include "ui/look/ScrollSurface.h"

#include <QVBoxLayout>

namespace pendril {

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
    m_layout->setContentsMargins(20, 20, 20, 24);
    m_layout->setSpacing(22);
    m_layout->addStretch(1);
    setWidget(m_column);
    ScrollSurface::apply(*this);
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
    return m_column->findChildren<FormSection*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace pendril
