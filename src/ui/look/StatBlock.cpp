/*
 * Builds a fixed-size widget with a symbol and a value side by side in a top row and a caption
 * beneath. The value is a child RollingText that place() positions, while the symbol and the
 * caption are painted directly in paintEvent. place(), sizeHint and paintEvent all measure from
 * topRowHeight, so the value and the glyph are centred on the same row. setValue places the child
 * again and updates the geometry, because new text can change the value's width.
 */
#include "ui/look/StatBlock.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/RollingText.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace pendril {

namespace {

// Vertical gap between the top row and the caption; symbolSpacing is the horizontal gap between
// the glyph and the value.
constexpr int rowSpacing = 2;
constexpr int symbolSpacing = 4;

} // namespace

StatBlock::StatBlock(const QString& symbol, const QString& value, const QString& label,
                     bool emphasized, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_label(label)
    , m_emphasized(emphasized)
    , m_value(new RollingText(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_value->setFont(Fonts::system(valueSize, QFont::DemiBold));
    m_value->setText(value);
    m_value->setRole(emphasized ? Theme::Role::primary : Theme::Role::secondary);
    setAccessibleName(label);
    // One figure with its caption ("12 day streak"): the digits inside are drawn, not read apart.
    FigureStop::attach(*this,
                       {.name = [this] { return this->value() + QLatin1Char(' ') + m_label; },
                        .leaf = [] { return true; }});
    // Gives the value its geometry before any resize event arrives.
    place();
}

void StatBlock::setValue(const QString& value)
{
    // Compared before setText replaces the old text, so screen readers hear of a name change only
    // when the text really differs.
    const bool changed = value != m_value->text();
    m_value->setText(value);
    if (changed) {
        AccessibleNotice::nameChanged(*this);
    }
    // The new text can be wider, so the child is resized and the layout is told that sizeHint
    // changed.
    place();
    updateGeometry();
}

QString StatBlock::value() const
{
    return m_value->text();
}

void StatBlock::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    m_value->setRole(emphasized ? Theme::Role::primary : Theme::Role::secondary);
    update();
}

int StatBlock::topRowHeight() const
{
    // glyphSize(11) is lround(13.2) = 13, so a value whose hint is 22 high makes the row 22 high.
    return std::max(m_value->sizeHint().height(), Symbols::glyphSize(symbolSize));
}

QSize StatBlock::sizeHint() const
{
    const QFontMetrics label(Fonts::caption2());
    // The top row's width is the glyph, the gap and the value; for example 13 + 4 + 30 = 47,
    // unless the caption is wider.
    const int top = Symbols::glyphSize(symbolSize) + symbolSpacing + m_value->sizeHint().width();
    return {std::max(top, label.horizontalAdvance(m_label)),
            topRowHeight() + rowSpacing + label.height()};
}

void StatBlock::resizeEvent(QResizeEvent*)
{
    place();
}

void StatBlock::place()
{
    const int glyph = Symbols::glyphSize(symbolSize);
    const QSize value = m_value->sizeHint();
    // The value is centred in the row: a 22-high row and a 22-high value give y = 0.
    m_value->setGeometry(glyph + symbolSpacing, (topRowHeight() - value.height()) / 2,
                         value.width(), value.height());
}

void StatBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const QColor top =
        Theme::color(m_emphasized ? Theme::Role::primary : Theme::Role::secondary, scheme);
    const int glyph = Symbols::glyphSize(symbolSize);
    // Floating division lets the glyph sit on a half pixel: (22 - 13) / 2.0 = 4.5.
    Symbols::paint(painter, QRectF(0, (topRowHeight() - glyph) / 2.0, glyph, glyph), m_symbol,
                   Symbols::Weight::bold, top);
    const QFontMetrics metrics(Fonts::caption2());
    painter.setFont(Fonts::caption2());
    painter.setPen(Theme::color(Theme::Role::secondary, scheme));
    painter.drawText(QRect(0, topRowHeight() + rowSpacing, width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace pendril
