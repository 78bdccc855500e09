#pragma once

#include "core/stats/StreakCalculator.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;

namespace pendril {

class AppModel;
class PhaseMenu;
class Updater;
class Windows;

// What the header shows for the streak and the update state.
struct HeaderState {
    // The days in a row as decimal digits.
    QString streakText;
    // Primary while today's goal is met, secondary otherwise.
    bool todayMet = false;
    QString streakTooltip;
    // "Update Available…" or "Check for Updates…".
    QString updateTitle;
    bool updateEnabled = false;
    // The dot on the More button.
    bool updateDot = false;

    static HeaderState of(const StreakResult& streak, bool updateAvailable, bool canCheck);
};

// The More menu: statistics, settings, release notes, the update check and quit. The window
// items do nothing without `windows`. The keys are only shown: the window-wide shortcuts are
// defined once, elsewhere. The update item follows the updater by itself.
namespace MoreMenu {

// `quit` runs the program's one quit path.
QMenu* make(Updater& updater, Windows* windows, std::function<void()> quit, QWidget* parent);

} // namespace MoreMenu

// The flame and the days in a row on which the daily goal was met.
class StreakBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int fontSize = 13;
    static constexpr int spacing = 3;

    explicit StreakBadge(QWidget* parent = nullptr);

    void setState(const QString& text, bool todayMet, const QString& tooltip);
    const QString& text() const { return m_text; }
    bool todayMet() const { return m_todayMet; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_todayMet = false;
};

// The "…" button that opens the More menu, with a dot while an update waits.
class MoreButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 26;

    explicit MoreButton(QMenu* menu, QWidget* parent = nullptr);

    void setDot(bool on);
    bool hasDot() const { return m_dot; }
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* m_menu;
    bool m_dot = false;
};

// The popover's top row: the phase menu, then the streak badge and the More menu at the right.
// The streak is computed only when the model announces that it changed.
class HeaderView : public QWidget {
    Q_OBJECT

public:
    // `windows` may be null; `quit` defaults to the application's quit (queued).
    HeaderView(AppModel& model, Windows* windows, std::function<void()> quit = {},
               QWidget* parent = nullptr);

    const HeaderState& state() const { return m_state; }
    PhaseMenu* phaseMenu() const { return m_phaseMenu; }
    StreakBadge* badge() const { return m_badge; }
    MoreButton* moreButton() const { return m_more; }

private:
    void readStreak();
    void showState();

    AppModel& m_model;
    StreakResult m_streak;
    HeaderState m_state;
    PhaseMenu* m_phaseMenu;
    StreakBadge* m_badge;
    MoreButton* m_more;
};

} // namespace pendril
