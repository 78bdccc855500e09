#pragma once

#include "core/records/Phase.h"
#include "ui/look/GlassGroup.h"

#include <QString>

namespace pendril {

class AppModel;
class PillButton;

// The row of timer buttons under the face: Reset, the main button (Start, Pause, Resume) and
// Skip, each calling the engine directly. The buttons take the focus on press, so a minutes
// edit still open on the face commits before the click acts.
class ControlsView : public GlassGroup {
    Q_OBJECT

public:
    static constexpr int spacing = 14;

    struct State {
        QString mainTitle;
        bool resetEnabled = false;
        QString skipTooltip;

        static State of(Phase phase, bool running, bool paused);
    };

    // `model` must outlive the row.
    explicit ControlsView(AppModel& model, QWidget* parent = nullptr);

    PillButton* resetButton() const { return m_reset; }
    PillButton* mainButton() const { return m_main; }
    PillButton* skipButton() const { return m_skip; }

private:
    void follow();
    void reset();

    AppModel& m_model;
    PillButton* m_reset;
    PillButton* m_main;
    PillButton* m_skip;
};

} // namespace pendril
