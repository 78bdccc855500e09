#pragma once

#include "core/records/Phase.h"
#include "ui/look/SpringAnimation.h"

#include <QAbstractButton>
#include <QString>

class QMenu;

namespace pendril {

class TimerEngine;

// The phase menu's texts and rules for the timer's phase and status.
struct PhaseMenuState {
    QString title;
    // "Choose a phase" while idle, "Reset the timer to switch phases" otherwise.
    QString tooltip;
    // "Phase: " and the title.
    QString accessibleName;
    // The phases can be chosen only while idle; otherwise a note says to reset first.
    bool choicesEnabled = true;

    static PhaseMenuState of(Phase phase, bool idle);
};

// The capsule at the left of the popover's header that names the current phase and opens the
// menu from which the user picks the phase the timer runs next.
class PhaseMenu : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int minimumHeight = 26;
    static constexpr int spacing = 5;

    // `engine` must outlive the button.
    explicit PhaseMenu(TimerEngine& engine, QWidget* parent = nullptr);

    // The menu: one checked choice per phase in an exclusive group, disabled while a phase runs
    // or is paused (the current one stays checked), then a divider and a note. It follows the
    // engine by itself.
    static QMenu* makeMenu(TimerEngine& engine, QWidget* parent);

    QMenu* menu() const { return m_menu; }
    const PhaseMenuState& state() const { return m_state; }
    // 0 just after the phase changed, 1 once the new title fully shows.
    double titleChange() const { return m_change.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void follow();

    TimerEngine& m_engine;
    QMenu* m_menu;
    PhaseMenuState m_state;
    QString m_previousTitle;
    SpringAnimation m_change;
};

} // namespace pendril
