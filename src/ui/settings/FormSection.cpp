/*
 * Builds one settings section as a vertical stack of a header label, a row card and a footer
 * label, and routes the FormRows builders into the card. appendRow hands each new row to the card
 * and rowParent names the card as the rows' owner, so every row made by addSwitch, addPopup and
 * the rest lands inside the card. The header and footer each hide while their text is empty.
 */
#include "FormSection.h"

#include "FormCard.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pendril {

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent)
    , m_header(new QLabel(this))
    , m_card(new FormCard(this))
    , m_footer(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    PlainText::setLabel(*m_header, header);
    m_header->setFont(Fonts::system(13, QFont::DemiBold));
    // The header's leading margin is two pixels short of the card's horizontal padding; the footer
    // below uses the same leading inset.
    m_header->setContentsMargins(FormCard::horizontalPadding - 2, 0, 0, 0);
    m_header->setVisible(!header.isEmpty());
    ThemeForeground::bind(m_header, Theme::Role::primary);
    // A heading to screen readers, so their heading navigation finds each section.
    AccessibleTraits::attach(*m_header, {.role = QAccessible::Heading,
                                         .name = [header = m_header] { return header->text(); }});
    // Footer text is shown as plain text, so markup in a caller's string shows as written.
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setFont(Fonts::caption());
    m_footer->setWordWrap(true);
    m_footer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_footer->setContentsMargins(FormCard::horizontalPadding - 2, 0, FormCard::horizontalPadding,
                                 0);
    ThemeForeground::bind(m_footer, Theme::Role::secondary);
    // The constructor goes through setFooter too, so an empty footer is hidden from the start.
    setFooter(footer);
    layout->addWidget(m_header);
    layout->addWidget(m_card);
    layout->addWidget(m_footer);
}

QString FormSection::header() const
{
    return m_header->text();
}

QString FormSection::footer() const
{
    return m_footer->text();
}

void FormSection::setFooter(const QString& text)
{
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}

void FormSection::appendRow(QWidget* row)
{
    m_card->addRow(row);
}

QWidget* FormSection::rowParent()
{
    return m_card;
}

} // namespace pendril
