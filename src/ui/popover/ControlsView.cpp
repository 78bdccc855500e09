/*
 * Builds the centred row of Reset, main and Skip buttons and keeps it in step with the timer
 * engine. follow() runs on every phase or status change and takes the titles, Skip's tooltip and
 * Reset's enabled state from State::of. The main and Skip buttons call the engine's toggle and
 * skip directly. Reset goes through reset(), which also pauses music when autoplay is set.
 * MainButton crossfades from its old title to the new one, with a spring driving its repaints.
 */
#include "ControlsView.h"

#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/PillButton.h"
#include "ui/look/SpringAnimation.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace pendril {

namespace {

// The main button, whose new title fades in over the old one.
class MainButton : public PillButton {
public:
    explicit MainButton(QWidget* parent)
        : PillButton(Variant::prominent, QString(), parent)
        , m_change(Spring(0.2, 0.85), 1)
    {
        // Each step of the spring repaints the button, so the crossfade advances.
        connect(&m_change, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setTitle(const QString& title)
    {
        if (title == text()) {
            return;
        }
        m_previous = text();
        setText(title);
        updateGeometry();
        // The first title has nothing to fade from, so it is set without animating.
        if (!m_previous.isEmpty()) {
            // Jumping to 0 first restarts the fade even while an earlier one is still running.
            m_change.jumpTo(0);
            m_change.animateTo(1);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const double change = std::clamp(m_change.value(), 0.0, 1.0);
        if (change >= 1 || m_previous.isEmpty()) {
            PillButton::paintEvent(event);
            return;
        }
        const ColorScheme scheme = Theme::scheme();
        const QRectF area(rect());
        QPainter painter(this);
        // The pill is drawn with empty text, so both titles can go over it at their own opacities.
        PillButtonStyle::paint(painter, area, QString(), variant(),
                               {isEnabled(), isDown(), pressScale()}, scheme);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling about the centre by pressScale() makes the text shrink with the pressed pill.
        painter.translate(area.center());
        painter.scale(pressScale(), pressScale());
        painter.translate(-area.center());
        painter.setPen(Theme::color(Theme::Role::onSolidPrimary, scheme));
        painter.setFont(PillButtonStyle::font(variant()));
        const int flags = Qt::AlignCenter | Qt::TextHideMnemonic | Qt::TextSingleLine;
        // Example: at a change of 0.25 the old title shows at opacity 0.75 and the new one at
        // 0.25.
        painter.setOpacity(1 - change);
        painter.drawText(area, flags, m_previous);
        painter.setOpacity(change);
        painter.drawText(area, flags, text());
    }

private:
    QString m_previous;
    SpringAnimation m_change;
};

} // namespace

// Example: paused but not running gives Resume with Reset enabled. Neither running nor paused
// gives Start with Reset disabled.
ControlsView::State ControlsView::State::of(Phase phase, bool running, bool paused)
{
    State state;
    state.mainTitle = running  ? QStringLiteral("Pause")
                      : paused ? QStringLiteral("Resume")
                               : QStringLiteral("Start");
    state.resetEnabled = running || paused;
    state.skipTooltip = phase == Phase::focus ? QStringLiteral("Skip to the break")
                                              : QStringLiteral("Skip the break");
    return state;
}

ControlsView::ControlsView(AppModel& model, QWidget* parent)
    : GlassGroup(parent)
    , m_model(model)
    , m_reset(new PillButton(PillButton::Variant::plain, QStringLiteral("Reset"), this))
    , m_main(new MainButton(this))
    , m_skip(new PillButton(PillButton::Variant::plain, QStringLiteral("Skip"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addStretch(1);
    for (PillButton* button : {m_reset, m_main, m_skip}) {
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    m_reset->setToolTip(QStringLiteral("Reset this phase"));

    TimerEngine& engine = model.engine();
    connect(m_reset, &QAbstractButton::clicked, this, &ControlsView::reset);
    // The lambdas hold the engine by reference. With the engine as their context, they are
    // disconnected when it is destroyed.
    connect(m_main, &QAbstractButton::clicked, &engine, [&engine] { engine.toggle(); });
    connect(m_skip, &QAbstractButton::clicked, &engine, [&engine] { engine.skip(); });
    connect(&engine, &TimerEngine::phaseChanged, this, &ControlsView::follow);
    connect(&engine, &TimerEngine::statusChanged, this, &ControlsView::follow);
    // Run once, so the row shows the engine's state before any signal arrives.
    follow();
}

void ControlsView::follow()
{
    const TimerEngine& engine = m_model.engine();
    const State state = State::of(engine.phase(), engine.isRunning(), engine.isPaused());
    auto* main = static_cast<MainButton*>(m_main);
    // Comparing first keeps repeated status signals from restarting the fade or announcing the
    // button again.
    if (main->text() != state.mainTitle) {
        main->setTitle(state.mainTitle);
        // A press is heard by what the button now offers (Start becomes Pause): a rename alone
        // is not spoken, so the button comes to a reader as a new one, under the focus.
        AccessibleNotice::renewed(*m_main);
        AccessibleNotice::focusAgain(*m_main);
    }
    m_reset->setEnabled(state.resetEnabled);
    if (m_skip->toolTip() != state.skipTooltip) {
        m_skip->setToolTip(state.skipTooltip);
        // Skip keeps its title: what a press changed is heard by its new hint ("Skip the
        // break"), which a reader speaks only when it meets the button anew.
        if (m_skip->hasFocus()) {
            AccessibleNotice::renewed(*m_skip);
            AccessibleNotice::focusAgain(*m_skip);
        }
    }
}

void ControlsView::reset()
{
    m_model.engine().reset();
    // Music is paused only when autoplay is on and the model has focus aids.
    if (m_model.settings().autoPlayMusic()) {
        if (FocusAids* aids = m_model.focusAids()) {
            aids->pauseMusic();
        }
    }
}

} // namespace pendril
