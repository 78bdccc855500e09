#include "ThemeForeground.h"

#include "AccessibleTraits.h"
#include "Fonts.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace pendril {

ThemeForeground* ThemeForeground::bind(QWidget* widget, Theme::Role role,
                                       QPalette::ColorRole paletteRole)
{
    for (auto* existing : widget->findChildren<ThemeForeground*>(Qt::FindDirectChildrenOnly)) {
        if (existing->m_paletteRole == paletteRole) {
            existing->m_role = role;
            existing->apply();
            return existing;
        }
    }
    return new ThemeForeground(widget, role, paletteRole);
}

ThemeForeground::ThemeForeground(QWidget* widget, Theme::Role role, QPalette::ColorRole paletteRole)
    : QObject(widget)
    , m_widget(widget)
    , m_role(role)
    , m_paletteRole(paletteRole)
{
    widget->installEventFilter(this);
    apply();
}

bool ThemeForeground::eventFilter(QObject* watched, QEvent* event)
{
    // A scheme change reaches a shown window as ApplicationPaletteChange and its children as
    // PaletteChange; a hidden tree hears nothing, so showing checks again.
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
        case QEvent::Show:
            apply();
            break;
        default:
            break;
        }
    }
    return false;
}

void ThemeForeground::apply()
{
    QPalette palette = m_widget->palette();
    const QColor& colour = Theme::color(m_role, Theme::scheme());
    if (palette.color(QPalette::Active, m_paletteRole) == colour &&
        palette.isBrushSet(QPalette::Active, m_paletteRole)) {
        return;
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, m_paletteRole, colour);
    }
    m_widget->setPalette(palette);
}

void sectionLabel(QLabel& label)
{
    label.setTextFormat(Qt::PlainText);
    label.setFont(Fonts::sectionLabel());
    ThemeForeground::bind(&label, Theme::Role::secondary);
    // A heading to screen readers too, so their heading navigation finds each section.
    AccessibleTraits::attach(label, {.role = QAccessible::Heading,
                                     .name = [heading = &label] { return heading->text(); }});
}

void bareField(QLineEdit& field)
{
    field.setFrame(false);
    // A palette role rather than a style sheet: a style sheet would freeze the field's palette
    // at its first show, and a scheme switch would leave the placeholder in the old colours.
    QPalette palette = field.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    field.setPalette(palette);
    ThemeForeground::bind(&field, Theme::Role::primary, QPalette::Text);
    ThemeForeground::bind(&field, Theme::Role::secondary, QPalette::PlaceholderText);
}

} // namespace pendril
