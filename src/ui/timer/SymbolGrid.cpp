/*
 * Builds the symbol picker: a fixed grid of SymbolTile buttons, placed by hand in rows of
 * `columns`. There is one tile for each PhaseSymbol choice, plus a last tile with the empty name
 * for no icon. The grid owns the selection: setSelection checks the tile whose name matches, and a
 * tile's click sets the selection and then emits picked. An event filter on each tile turns Up and
 * Down into moves by whole rows. Each tile reports itself to assistive technologies as a radio
 * button whose selected state follows its checked state.
 */
#include "ui/timer/SymbolGrid.h"

#include "settings/PhaseSymbol.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pendril {

namespace {

// Shared by the painted shape, the hit test and the focus ring, so all three line up.
constexpr double cornerRadius = 8;

QPainterPath tileShape(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

SymbolTile::SymbolTile(const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(name)
{
    setCheckable(true);
    // The grid decides what is selected; a click only reports.
    setAutoExclusive(false);
    // The keyboard moves among the tiles (Tab, or the arrows) and picks with Space or Return.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, [](const QWidget& control) {
        return FocusRing::Shape{QRectF(control.rect()), cornerRadius};
    });
    ReturnKey::clicks(*this);
    // Every tile is a 32 x 32 square, which is what the grid's layout arithmetic assumes.
    setFixedSize(side, side);
    const QString label = name.isEmpty() ? QStringLiteral("No icon") : name;
    // Escaped so the name shows as plain text even though a tooltip can be rich text.
    setToolTip(label.toHtmlEscaped());
    setAccessibleName(name.isEmpty() ? label : Symbols::spokenName(name));
    // One choice of several: a radio button, selected while it is the grid's choice. The tooltip
    // shows the symbol's own name; read, it would be code ("brain.head.profile").
    AccessibleTraits::attach(*this, {.role = QAccessible::RadioButton,
                                     .description = [] { return QString(); },
                                     .state =
                                         [this](QAccessible::State& state) {
                                             state.selectable = true;
                                             // Read each time the state is queried, so it follows
                                             // setChecked with no extra notification.
                                             state.selected = isChecked();
                                         }});
}

bool SymbolTile::hitButton(const QPoint& pos) const
{
    // Clicks in the corners outside the rounded rectangle do not count.
    return tileShape(QRectF(rect())).contains(pos);
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const bool selected = isChecked();
    const QRectF box(rect());
    painter.fillPath(tileShape(box),
                     Theme::color(Theme::Role::primary, scheme, selected ? 0.14 : 0.05));
    if (selected) {
        // A 1-point border inside the shape.
        painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.35), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so the 1-wide stroke falls on whole pixels just inside the
        // fill's edge.
        painter.drawPath(tileShape(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    if (m_name.isEmpty()) {
        // The no-icon tile shows a crossed circle in the tertiary colour at size 13 and returns
        // before the symbol path.
        const int glyph = Symbols::glyphSize(13);
        Symbols::paint(
            painter,
            QRectF(0, 0, glyph, glyph).translated(box.center() - QPointF(glyph, glyph) / 2),
            u"circle.slash", Symbols::Weight::regular, Theme::color(Theme::Role::tertiary, scheme));
        return;
    }
    const int glyph = Symbols::glyphSize(14);
    Symbols::paint(painter,
                   QRectF(0, 0, glyph, glyph).translated(box.center() - QPointF(glyph, glyph) / 2),
                   m_name, Symbols::weightFor(QFont::Medium),
                   Theme::color(selected ? Theme::Role::primary : Theme::Role::secondary, scheme));
}

SymbolGrid::SymbolGrid(QWidget* parent)
    : QWidget(parent)
{
    QStringList names = PhaseSymbol::choices();
    // The empty name goes last, so "No icon" takes the final cell.
    names.append(QString());
    // Rounds up: 19 names in 6 columns give (19 + 5) / 6 = 4 rows. The width is then 6 × 32 + 5 ×
    // 6 = 222.
    const int rows = int((names.size() + columns - 1) / columns);
    setFixedSize(columns * SymbolTile::side + (columns - 1) * gap,
                 rows * SymbolTile::side + (rows - 1) * gap);
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* tile = new SymbolTile(names[i], this);
        const int column = int(i % columns);
        const int row = int(i / columns);
        // Each step is side + gap = 38: index 7 sits at column 1, row 1, so at (38, 38).
        tile->move(column * (SymbolTile::side + gap), row * (SymbolTile::side + gap));
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            // Set before the emit, so a receiver reading selection() sees the new name. Clicking
            // the tile that is already checked re-checks it after its toggle and still emits.
            setSelection(tile->name());
            emit picked(tile->name());
        });
        // The grid sees each tile's key presses before the tile does.
        tile->installEventFilter(this);
        m_tiles.append(tile);
    }
    AccessibleTraits::attach(
        *this, {.role = QAccessible::Grouping, .name = [this] { return m_spokenName; }});
    // The grid starts on the no-icon tile until the owner sets a name.
    setSelection({});
}

void SymbolGrid::focusSelection(Qt::FocusReason reason)
{
    for (SymbolTile* tile : std::as_const(m_tiles)) {
        // Only a checked tile takes the focus; if no tile matches the selection, the focus stays
        // where it was.
        if (tile->isChecked()) {
            tile->setFocus(reason);
            return;
        }
    }
}

bool SymbolGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Left and Right go along the tiles as buttons do; Up and Down go by whole rows (a button
    // would take them as Left and Right).
    const auto tile = std::find(m_tiles.cbegin(), m_tiles.cend(), watched);
    if (tile == m_tiles.cend() || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        return QWidget::eventFilter(watched, event);
    }
    // Index of the tile one row up or down: tile 2 goes Down to 8. Up from tile 2 gives -4, which
    // is out of range, so the focus stays put, but the key is still consumed.
    const qsizetype to = (tile - m_tiles.cbegin()) + (key == Qt::Key_Up ? -columns : columns);
    FocusRing::markKeyboardFocus(*tile);
    if (to >= 0 && to < m_tiles.size()) {
        FocusRing::handOver(*tile, m_tiles[to]);
    }
    return true;
}

void SymbolGrid::setSelection(const QString& name)
{
    m_selection = name;
    for (SymbolTile* tile : std::as_const(m_tiles)) {
        // Only tiles with exactly this name are checked; a name that is not among the choices
        // leaves every tile unchecked.
        tile->setChecked(tile->name() == name);
    }
}

} // namespace pendril
