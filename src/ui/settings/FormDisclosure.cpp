/*
 * A collapsible group made of a checkable title row and a body widget that holds the group's rows.
 * The toggle's checked state is the single source of truth: its toggled signal shows or hides the
 * body and emits expandedChanged. setExpanded goes through setChecked, so it takes the same path
 * as a click. The FormRows builders reach the group through appendRow and rowParent, which both
 * point at the body. Rows added this way are therefore parented and laid out inside the part that
 * collapses. Both the toggle and the body start collapsed.
 */
#include "FormDisclosure.h"

#include "FormCard.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace pendril {

namespace {

// The group's title row: the title at the leading edge and a chevron at the trailing edge that
// points right when collapsed and down when expanded. The whole row takes clicks.
class DisclosureToggle : public QAbstractButton {
public:
    DisclosureToggle(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFont(Fonts::system(13));
        setMinimumHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The row fills the card: its ring stays inside.
        FocusRing::attach(this, [](const QWidget& control) {
            // The ring's shape is shrunk by its gap, its width and one more pixel, so the ring
            // drawn around it stays inside the row.
            const qreal inset = FocusRing::gap + FocusRing::width + 1;
            return FocusRing::Shape{QRectF(control.rect()).adjusted(inset, inset, -inset, -inset),
                                    6};
        });
        ReturnKey::clicks(*this);
    }

    QSize sizeHint() const override
    {
        // The 20 px reserves the chevron's area: its 10 px symbol plus a 10 px gap before the
        // title. Example: a title 80 px wide gives 80 + 24 + 20 = 124 by 36.
        return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * FormCard::horizontalPadding +
                    20,
                36};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        painter.setPen(Theme::color(Theme::Role::primary, scheme));
        const int padding = FormCard::horizontalPadding;
        // The right edge gives up padding + 20, matching the space sizeHint reserves.
        // TextHideMnemonic keeps a '&' from being drawn.
        painter.drawText(rect().adjusted(padding, 0, -padding - 20, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, text());
        const QRectF chevron(width() - padding - 10, (height() - 10) / 2.0, 10, 10);
        // The painter moves to the chevron's centre first, so the rotation turns the symbol in
        // place. The down-pointing symbol is turned −90° to point right while collapsed.
        painter.translate(chevron.center());
        painter.rotate(isChecked() ? 0 : -90);
        Symbols::paint(painter, QRectF(-5, -5, 10, 10), u"chevron.down", Symbols::Weight::bold,
                       Theme::color(Theme::Role::secondary, scheme));
    }
};

} // namespace

FormDisclosure::FormDisclosure(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new DisclosureToggle(title, this))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toggle);
    layout->addWidget(m_body);
    // The group's rows stand indented under its title.
    m_bodyLayout->setContentsMargins(12, 0, 0, 4);
    m_bodyLayout->setSpacing(0);
    // The body is hidden to match the toggle, which starts unchecked.
    m_body->setVisible(false);
    m_toggle->setAccessibleName(title);
    // toggled fires only when the state changes, so a setExpanded call with the current value
    // emits nothing.
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool expanded) {
        m_body->setVisible(expanded);
        emit expandedChanged(expanded);
    });
}

bool FormDisclosure::isExpanded() const
{
    return m_toggle->isChecked();
}

void FormDisclosure::setExpanded(bool expanded)
{
    m_toggle->setChecked(expanded);
}

void FormDisclosure::appendRow(QWidget* row)
{
    row->setParent(m_body);
    m_bodyLayout->addWidget(row);
}

QWidget* FormDisclosure::rowParent()
{
    return m_body;
}

} // namespace pendril
