/*
 * A row for a list edited in a form: a symbol label, the name stretched to fill the space, and a
 * remove button at the trailing edge. A click on the remove button is passed on as the row's
 * removeClicked signal. RemoveButton paints its own symbol and switches colour while pressed.
 * setIcon swaps the symbol label's content for a picture. name() reads the text back from the name
 * label.
 */
#include "FormListRow.h"

#include "FormCard.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/SymbolLabel.h"
#include "ui/look/Symbols.h"
#include "ui/look/ThemeForeground.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace pendril {

namespace {

// The borderless remove button: the filled minus circle in the secondary colour, darker while
// pressed.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        // The symbol is painted inset by 1 px, so it is drawn 16 px square inside this fixed 18 px
        // button.
        setFixedSize(18, 18);
        setAccessibleName(QStringLiteral("Remove"));
        setCursor(Qt::ArrowCursor);
        // StrongFocus lets both Tab and a click reach the button, so the focus can be moved from
        // one row's button to another.
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::attach(this, FocusRing::circle);
        ReturnKey::clicks(*this);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed switches to the primary colour at 0.75; otherwise the secondary colour is used.
        const QColor color = isDown() ? Theme::color(Theme::Role::primary, scheme, 0.75)
                                      : Theme::color(Theme::Role::secondary, scheme);
        Symbols::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), u"minus.circle.fill",
                       Symbols::Weight::regular, color);
    }
};

} // namespace

FormListRow::FormListRow(const QString& symbol, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
    , m_remove(new RemoveButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(FormCard::horizontalPadding, 6, FormCard::horizontalPadding, 6);
    layout->setSpacing(8);
    auto* icon = new SymbolLabel(symbol, 18, Theme::Role::secondary, this);
    layout->addWidget(icon);
    PlainText::setLabel(*m_name, name);
    m_name->setFont(Fonts::system(13));
    ThemeForeground::bind(m_name, Theme::Role::primary);
    // Stretch 1 lets the name take the free width, which pushes the remove button to the trailing
    // edge.
    layout->addWidget(m_name, 1);
    layout->addWidget(m_remove);
    setMinimumHeight(32);
    // The button's clicked signal is connected straight to the row's signal, so listeners connect
    // to the row, not the button.
    connect(m_remove, &QAbstractButton::clicked, this, &FormListRow::removeClicked);
}

void FormListRow::setIcon(const QPixmap& icon)
{
    // The only SymbolLabel child is the one the constructor made. When none is found, nothing
    // happens.
    if (auto* label = findChild<SymbolLabel*>()) {
        label->setPicture(icon);
    }
}

QString FormListRow::name() const
{
    return m_name->text();
}

} // namespace pendril
