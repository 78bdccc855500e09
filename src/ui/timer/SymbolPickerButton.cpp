/*
 * A push button that shows the current symbol, or the word "None", and opens a SymbolPopover to
 * change it. setSelection is the one path that changes m_selection, for the owner and after a pick
 * alike. It refreshes the spoken name, the size and the painting. A pick runs setSelection and
 * then emits picked. A QPointer keeps to one popover at a time.
 */
#include "ui/timer/SymbolPickerButton.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace pendril {

namespace {

// Shared by sizeHint and paintEvent, so the glyph drawn fits the size asked for.
constexpr int symbolPixels = 14;

} // namespace

SymbolPickerButton::SymbolPickerButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &SymbolPickerButton::openPopover);
    FocusRing::attach(this);
    ReturnKey::clicks(*this);
    // Says it opens a picker.
    AccessibleTraits::attach(*this, {.opensMenu = true});
    // Starts empty, so the button shows "None" until the owner sets a symbol.
    setSelection({});
}

void SymbolPickerButton::setSelection(const QString& name)
{
    m_selection = name;
    // Read as words after the row's label: "Break icon, cup and saucer".
    setAccessibleName(name.isEmpty() ? QStringLiteral("None") : Symbols::spokenName(name));
    // The hint depends on the selection (the text "None" or a square glyph), so the layout must
    // ask again.
    updateGeometry();
    update();
}

QSize SymbolPickerButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the label.
    return sizeHint();
}

QSize SymbolPickerButton::sizeHint() const
{
    // The platform's button around a label of at least 28 x 20.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize label =
        m_selection.isEmpty()
            ? fontMetrics().size(Qt::TextSingleLine, QStringLiteral("None"))
            : QSize(Symbols::glyphSize(symbolPixels), Symbols::glyphSize(symbolPixels));
    // A 14 x 14 glyph grows to 28 x 20; "None", wider than 28, keeps its own width.
    const QSize content = label.expandedTo({28, 20});
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void SymbolPickerButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared, so the style draws only the bevel; the content is painted by hand
    // below.
    option.text.clear();
    option.icon = {};
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const ColorScheme scheme = Theme::scheme();
    if (m_selection.isEmpty()) {
        painter.setPen(Theme::color(Theme::Role::secondary, scheme));
        painter.drawText(content, Qt::AlignCenter, QStringLiteral("None"));
        return;
    }
    const double side = Symbols::glyphSize(symbolPixels);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter,
                   QRectF(QPointF(content.center()) - QPointF(side, side) / 2 + QPointF(0.5, 0.5),
                          QSizeF(side, side)),
                   m_selection, Symbols::weightFor(QFont::Medium),
                   Theme::color(Theme::Role::primary, scheme));
}

void SymbolPickerButton::openPopover()
{
    if (m_popover) {
        return;
    }
    // No heading. The picker name is the grid's spoken name, and the current symbol starts
    // selected.
    m_popover = new SymbolPopover({}, m_pickerName, m_selection, this);
    connect(m_popover, &SymbolPopover::picked, this, [this](const QString& name) {
        // Set before the emit, so a receiver reading selection() sees the pick.
        setSelection(name);
        emit picked(name);
    });
    m_popover->popUp();
}

} // namespace pendril
