/*
 * Shows the timer's phase as a capsule button with a chevron and a popup menu of the phases. Both
 * the button and the menu it makes listen to the engine's phaseChanged and statusChanged signals
 * and derive a PhaseMenuState from the phase and whether the engine is idle. The button's follow()
 * takes the new texts and cross-fades the old title into the new one with m_change, while
 * updateMenu checks the current phase and enables the choices. Picking an item only asks the
 * engine to select; the button and menu change through the engine's signals.
 */
#include "PhaseMenu.h"

#include "core/timer/TimerEngine.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/CapsuleSurface.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// Dynamic property holding each action's phase as an int, read back by updateMenu to find the one
// to check.
const char* const phaseProperty = "pendrilPhase";

// One font for measuring and drawing, so sizeHint's width matches what paintEvent draws.
QFont titleFont()
{
    return Fonts::system(12, QFont::DemiBold);
}

constexpr int chevronFontSize = 8;

void updateMenu(QMenu& menu, QActionGroup& group, QAction& divider, QAction& note,
                const TimerEngine& engine)
{
    const PhaseMenuState state = PhaseMenuState::of(engine.phase(), engine.isIdle());
    for (QAction* action : group.actions()) {
        // One action per phase, so exactly the current phase is checked.
        action->setChecked(action->property(phaseProperty).toInt() == int(engine.phase()));
    }
    // Disabling the group greys every phase item but keeps the current check; the divider and note
    // show only then.
    group.setEnabled(state.choicesEnabled);
    divider.setVisible(!state.choicesEnabled);
    note.setVisible(!state.choicesEnabled);
    menu.update();
}

} // namespace

PhaseMenuState PhaseMenuState::of(Phase phase, bool idle)
{
    // Qualified because inside this struct the bare name finds the title member.
    const QString name = pendril::title(phase);
    return {name,
            idle ? QStringLiteral("Choose a phase")
                 : QStringLiteral("Reset the timer to switch phases"),
            QStringLiteral("Phase: ") + name, idle};
}

QMenu* PhaseMenu::makeMenu(TimerEngine& engine, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const Phase phase : allPhases) {
        QAction* action = menu->addAction(title(phase));
        action->setCheckable(true);
        action->setProperty(phaseProperty, int(phase));
        group->addAction(action);
        // Connected with the engine as context, so the connection ends with the engine; the
        // lambda's reference to it never outlives it.
        QObject::connect(action, &QAction::triggered, &engine, [&engine, phase] {
            // The engine ignores the same phase and any choice while a phase runs.
            engine.select(phase);
        });
    }
    QAction* divider = menu->addSeparator();
    QAction* note = menu->addAction(QStringLiteral("Reset the timer to switch"));
    note->setEnabled(false);
    // The lambda holds raw pointers; its connections use the menu as context, so they end when the
    // menu, which owns the group and actions, is destroyed.
    const auto update = [menu, group, divider, note, &engine] {
        updateMenu(*menu, *group, *divider, *note, engine);
    };
    QObject::connect(&engine, &TimerEngine::phaseChanged, menu, update);
    QObject::connect(&engine, &TimerEngine::statusChanged, menu, update);
    // Sets checks and the note before any engine signal arrives.
    update();
    return menu;
}

PhaseMenu::PhaseMenu(TimerEngine& engine, QWidget* parent)
    : QAbstractButton(parent)
    , m_engine(engine)
    , m_menu(makeMenu(engine, this))
    , m_change(Spring(0.2, 0.85), 1)
{
    setFont(titleFont());
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, FocusRing::capsule);
    ReturnKey::clicks(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this,
            [this] { MenuOpening::popup(*m_menu, mapToGlobal(rect().bottomLeft()), *this); });
    // Says it opens a menu.
    AccessibleTraits::attach(*this, {.opensMenu = true});

    connect(&engine, &TimerEngine::phaseChanged, this, &PhaseMenu::follow);
    connect(&engine, &TimerEngine::statusChanged, this, &PhaseMenu::follow);
    connect(&m_change, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // m_state.title is still empty here, so follow() starts no fade; jumpTo(1) pins the title
    // fully shown.
    follow();
    m_change.jumpTo(1);
}

void PhaseMenu::follow()
{
    const PhaseMenuState state = PhaseMenuState::of(m_engine.phase(), m_engine.isIdle());
    // The first call has an empty old title and skips the fade but still counts as resized.
    const bool resized = state.title != m_state.title;
    if (resized && !m_state.title.isEmpty()) {
        // The old title fades out as the new one fades in.
        m_previousTitle = m_state.title;
        m_change.jumpTo(0);
        m_change.animateTo(1);
    }
    m_state = state;
    setText(state.title);
    setToolTip(state.tooltip);
    setAccessibleName(state.accessibleName);
    if (resized) {
        // Only a title change alters the width, so the layout is asked again only then.
        updateGeometry();
    }
    update();
}

QSize PhaseMenu::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // With a title 50.3 wide and a 10-wide chevron: 12 + 51 + 5 + 10 + 12 = 90.
    const double width = padding + std::ceil(metrics.horizontalAdvance(m_state.title)) + spacing +
                         Symbols::glyphSize(chevronFontSize) + padding;
    const double height = std::max<double>(minimumHeight, std::ceil(metrics.height()));
    return {int(std::ceil(width)), int(height)};
}

bool PhaseMenu::hitButton(const QPoint& position) const
{
    // Clicks in the corners outside the rounded capsule do not count.
    return CapsuleSurface::capsule(rect()).contains(position);
}

void PhaseMenu::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CapsuleSurface::paint(painter, QRectF(rect()), scheme, false);

    const QFontMetricsF metrics(titleFont());
    const double textWidth = std::ceil(metrics.horizontalAdvance(m_state.title));
    const QRectF text(padding, 0, textWidth, height());
    painter.setFont(titleFont());
    painter.setPen(Theme::color(Theme::Role::primary, scheme));
    const double change = std::clamp(m_change.value(), 0.0, 1.0);
    if (change < 1 && !m_previousTitle.isEmpty()) {
        painter.setOpacity(1 - change);
        // Drawn in the new title's width with TextDontClip, so a longer old title still shows
        // whole while it fades.
        painter.drawText(QRectF(padding, 0, text.width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_previousTitle);
    }
    painter.setOpacity(change);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_state.title);
    painter.setOpacity(1);

    const double glyph = Symbols::glyphSize(chevronFontSize);
    // The chevron follows the new title's right edge at once, even during the fade.
    const QRectF chevron(text.right() + spacing, (height() - glyph) / 2, glyph, glyph);
    Symbols::paint(painter, chevron, QStringLiteral("chevron.down"), Symbols::Weight::bold,
                   Theme::color(Theme::Role::secondary, scheme));
}

} // namespace pendril
