// The shared look's pieces, one view each, with the states worth looking at as fixtures.

#include "ViewRegistry.h"
#include "Viewshot.h"
#include "ui/look/CapsuleSurface.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassGroup.h"
#include "ui/look/IconButton.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/PendrilWindow.h"
#include "ui/look/PillButton.h"
#include "ui/look/PillTabs.h"
#include "ui/look/PopoverBackdrop.h"
#include "ui/look/Symbols.h"
#include "ui/look/ThemeForeground.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pendril::viewshot {

namespace {

// Every symbol of the table with its stored name under it.
class SymbolSheet : public QWidget {
public:
    // sheetSize and paintEvent both place cells from these two constants, so the registered shot
    // size matches the grid that is painted.
    static constexpr int columns = 6;
    static constexpr QSize cell{136, 64};

    explicit SymbolSheet(Symbols::Weight weight)
        : m_weight(weight)
    {
    }

    static QSize sheetSize()
    {
        // Rounds up to whole rows. With 40 names, (40 + 5) / 6 = 7 rows, the last holding 4
        // symbols, and the sheet is 816 × 448.
        const int rows = int((Symbols::names().size() + columns - 1) / columns);
        return {columns * cell.width(), rows * cell.height()};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // The scheme is read on every paint, so the colours follow the scheme in force when the
        // sheet is drawn.
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setFont(Fonts::caption());
        const QStringList& names = Symbols::names();
        for (int index = 0; index < names.size(); ++index) {
            // Fills rows left to right. For example, index 7 falls in column 1 of row 1, with its
            // top-left at (136, 64).
            const QRect box(
                QPoint((index % columns) * cell.width(), (index / columns) * cell.height()), cell);
            // The 24-unit symbol is centred across the cell, 8 below its top, so it ends at 32.
            // The name below starts at 38 with 2-pixel side margins, so it never overlaps the
            // symbol.
            Symbols::paint(painter, QRectF(box.center().x() - 12, box.top() + 8, 24, 24),
                           names[index], m_weight, Theme::color(Theme::Role::primary, scheme));
            painter.setPen(Theme::color(Theme::Role::secondary, scheme));
            painter.drawText(box.adjusted(2, 38, -2, 0), Qt::AlignHCenter | Qt::AlignTop,
                             names[index]);
        }
    }

private:
    // The weight every symbol on this sheet is painted at, fixed when the sheet is made.
    Symbols::Weight m_weight;
};

// The fixture name picks the state. "pressed" holds Start and Skip down, "disabled" disables Reset
// and Start, and any other name, such as "idle", leaves all three enabled and up. Stretches on
// both sides centre the row.
QWidget* pillButtons(const QString& fixture)
{
    auto* group = new GlassGroup;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* reset = new PillButton(PillButton::Variant::plain, QStringLiteral("Reset"));
    auto* start = new PillButton(PillButton::Variant::prominent, QStringLiteral("Start"));
    auto* skip = new PillButton(PillButton::Variant::plain, QStringLiteral("Skip"));
    row->addStretch();
    for (auto* button : {reset, start, skip}) {
        row->addWidget(button);
    }
    row->addStretch();
    if (fixture == QLatin1String("pressed")) {
        start->setDown(true);
        skip->setDown(true);
    } else if (fixture == QLatin1String("disabled")) {
        reset->setEnabled(false);
        start->setEnabled(false);
    }
    return padded(group, 16);
}

// Four buttons in fixed states: plain, hovered, held down and disabled. The trailing stretch keeps
// them at the left.
QWidget* iconButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* open = new IconButton(QStringLiteral("arrow.up.forward.app"));
    auto* hovered = new IconButton(QStringLiteral("speaker.wave.2.fill"));
    auto* pressed = new IconButton(QStringLiteral("speaker.slash"));
    auto* disabled = new IconButton(QStringLiteral("speaker.slash"));
    disabled->setEnabled(false);
    for (auto* button : {open, hovered, pressed, disabled}) {
        layout->addWidget(button);
    }
    layout->addStretch();
    // The enter event goes straight to the button at (5, 5) in its own coordinates, so it gets a
    // hover entry without any real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hovered, &enter);
    // setDown shows the pressed state without a click, so neither pressed nor clicked is emitted.
    pressed->setDown(true);
    return padded(row, 16);
}

// The fixture name is used as the selection key. "none" is the one registered name that matches
// neither item's key.
QWidget* pillTabs(const QString& fixture)
{
    auto* tabs = new PillTabs;
    tabs->setItems({{QStringLiteral("tasks"), QStringLiteral("Tasks")},
                    {QStringLiteral("progress"), QStringLiteral("Progress")}});
    tabs->setMinimumSegmentHeight(24);
    tabs->setSelection(fixture);
    return padded(tabs, 16);
}

// The fixture name carries both states: a name ending in "on" is checked, and one starting with
// "disabled" is disabled. So "disabled-on" gives a checked, disabled switch, and "off" an
// unchecked, enabled one.
QWidget* monoSwitch(const QString& fixture)
{
    auto* control = new MonoSwitch(QStringLiteral("Start breaks automatically"));
    control->setChecked(fixture.endsWith(QLatin1String("on")));
    control->setEnabled(!fixture.startsWith(QLatin1String("disabled")));
    return padded(control, 16);
}

QWidget* capsule()
{
    auto* surface = new GlassCapsule;
    auto* layout = new QHBoxLayout(surface);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* label = new QLabel(QStringLiteral("Focus · 25 min"));
    label->setFont(Fonts::system(13, QFont::Medium));
    ThemeForeground::bind(label, Theme::Role::primary);
    layout->addWidget(label);
    surface->setFixedHeight(38);
    return padded(surface, 16);
}

// Returned without padded(), unlike the single controls, so the backdrop itself fills the shot.
// The stretch keeps the heading and tabs at the top.
QWidget* backdrop()
{
    auto* panel = new PopoverBackdrop;
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* heading = new QLabel(QStringLiteral("TODAY"));
    sectionLabel(*heading);
    layout->addWidget(heading);
    auto* tabs = new PillTabs;
    tabs->setItems({{QStringLiteral("tasks"), QStringLiteral("Tasks")},
                    {QStringLiteral("progress"), QStringLiteral("Progress")}});
    tabs->setSelection(QStringLiteral("tasks"));
    layout->addWidget(tabs);
    layout->addStretch();
    return panel;
}

// The window gets a heading, two switches with only the first on, and a three-row list.
// PendrilWindow::apply runs last, once all children are in the layout.
QWidget* mainWindow()
{
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* heading = new QLabel(QStringLiteral("TIMER"));
    sectionLabel(*heading);
    layout->addWidget(heading);
    auto* breaks = new MonoSwitch(QStringLiteral("Start breaks automatically"));
    breaks->setChecked(true);
    layout->addWidget(breaks);
    layout->addWidget(new MonoSwitch(QStringLiteral("Start focus automatically")));
    auto* list = new QListWidget;
    list->addItems(
        {QStringLiteral("Statistics"), QStringLiteral("General"), QStringLiteral("Timer")});
    // Row 2 is the third item, "Timer".
    list->setCurrentRow(2);
    layout->addWidget(list);
    PendrilWindow::apply(window);
    return window;
}

} // namespace

// Each view is registered with its fixture names, its shot size and a factory that takes a fixture
// name. Every factory returns a widget made with new and no parent.
void registerLookViews(ViewRegistry& registry)
{
    registry.add({QStringLiteral("capsule"),
                  {QStringLiteral("normal")},
                  {260, 70},
                  [](const ViewContext&, const QString&) { return capsule(); }});
    registry.add({QStringLiteral("pillbuttons"),
                  {QStringLiteral("idle"), QStringLiteral("pressed"), QStringLiteral("disabled")},
                  {348, 70},
                  [](const ViewContext&, const QString& fixture) { return pillButtons(fixture); }});
    registry.add({QStringLiteral("iconbuttons"),
                  {QStringLiteral("normal")},
                  {180, 58},
                  [](const ViewContext&, const QString&) { return iconButtons(); }});
    registry.add({QStringLiteral("pilltabs"),
                  {QStringLiteral("tasks"), QStringLiteral("progress"), QStringLiteral("none")},
                  {348, 62},
                  [](const ViewContext&, const QString& fixture) { return pillTabs(fixture); }});
    registry.add({QStringLiteral("monoswitch"),
                  {QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("disabled-off"),
                   QStringLiteral("disabled-on")},
                  {300, 50},
                  [](const ViewContext&, const QString& fixture) { return monoSwitch(fixture); }});
    registry.add({QStringLiteral("backdrop"),
                  {QStringLiteral("normal")},
                  {348, 160},
                  [](const ViewContext&, const QString&) { return backdrop(); }});
    registry.add({QStringLiteral("window"),
                  {QStringLiteral("normal")},
                  {360, 300},
                  [](const ViewContext&, const QString&) { return mainWindow(); }});
    // The size comes from the symbol table when the views are registered, so more symbols give a
    // taller shot without changing this entry.
    registry.add({QStringLiteral("symbols"),
                  {QStringLiteral("regular"), QStringLiteral("light"), QStringLiteral("bold")},
                  SymbolSheet::sheetSize(),
                  [](const ViewContext&, const QString& fixture) {
                      // Any name other than "light" or "bold", including "regular", gives the
                      // regular weight.
                      const Symbols::Weight weight =
                          fixture == QLatin1String("light")  ? Symbols::Weight::light
                          : fixture == QLatin1String("bold") ? Symbols::Weight::bold
                                                             : Symbols::Weight::regular;
                      return new SymbolSheet(weight);
                  }});
}

} // namespace pendril::viewshot
