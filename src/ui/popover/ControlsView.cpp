#include "ControlsView.h"

#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "ui/look/PillButton.h"

#include <QHBoxLayout>

namespace pendril {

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
    , m_main(new PillButton(PillButton::Variant::prominent, QString(), this))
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
    connect(m_main, &QAbstractButton::clicked, &engine, [&engine] { engine.toggle(); });
    connect(m_skip, &QAbstractButton::clicked, &engine, [&engine] { engine.skip(); });
    connect(&engine, &TimerEngine::phaseChanged, this, &ControlsView::follow);
    connect(&engine, &TimerEngine::statusChanged, this, &ControlsView::follow);
    follow();
}

void ControlsView::follow()
{
    const TimerEngine& engine = m_model.engine();
    const State state = State::of(engine.phase(), engine.isRunning(), engine.isPaused());
    if (m_main->text() != state.mainTitle) {
        m_main->setText(state.mainTitle);
        m_main->updateGeometry();
    }
    m_reset->setEnabled(state.resetEnabled);
    m_skip->setToolTip(state.skipTooltip);
}

void ControlsView::reset()
{
    m_model.engine().reset();
    if (m_model.settings().autoPlayMusic()) {
        if (FocusAids* aids = m_model.focusAids()) {
            aids->pauseMusic();
        }
    }
}

} // namespace pendril
