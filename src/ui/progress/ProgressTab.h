#pragma once

#include "core/stats/StreakCalculator.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace pendril {

class AppModel;
class GoalRing;
class HeatmapView;
class RollingText;

// The popover's second tab: the streak with its next milestone, the best streak, the freezes
// held and today's focus score, today's minutes against the goal, and 18 weeks of the heat map.
// Read-only. It computes its state when an input changes and when the popover opens, never on
// a tick.
class ProgressTab : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the tab; `clock` decides which day is today.
    explicit ProgressTab(AppModel& model, Clock clock = systemClock(),
                         Calendar calendar = Calendar::system(), QWidget* parent = nullptr);

    // The texts of the streak block.
    static QString milestoneText(qint64 streak);
    static QString bestText(qint64 longest);
    static QString freezesText(qint64 freezes);
    static QString scoreText(double score);

    static inline const QString freezesTooltip = QStringLiteral(
        "Earn a streak freeze every 7 days (hold up to 2). A missed day uses one automatically.");
    static inline const QString scoreTooltip =
        QStringLiteral("Share of today's focus time spent outside apps on your distractions list");

    // Computes everything afresh now; showing the tab asks for it too.
    void refresh();
    // How many times the state was computed, for the tests that make sure ticks cost nothing.
    int computations() const { return m_computations; }

    QWidget* streakLine() const { return m_streakLine; }
    RollingText* streakNumber() const { return m_streakNumber; }
    // The small statistics in order: best, freezes and, with a score, the score.
    QList<QWidget*> metaStats() const;
    GoalRing* goalRing() const { return m_ring; }
    HeatmapView* heatmap() const { return m_heatmap; }

protected:
    // Opening the popover (or switching to the tab) shows it: the day may have changed since.
    void showEvent(QShowEvent* event) override;

private:
    // Computes once per turn of the event loop however many inputs changed in it.
    void scheduleRefresh();

    AppModel& m_model;
    Clock m_clock;
    Calendar m_calendar;
    QWidget* m_streakLine;
    QWidget* m_streakFlame;
    RollingText* m_streakNumber;
    QLabel* m_streakLabel;
    class MetaStat* m_best;
    class MetaStat* m_freezes;
    class MetaStat* m_score;
    GoalRing* m_ring;
    HeatmapView* m_heatmap;
    bool m_refreshPending = false;
    int m_computations = 0;
};

} // namespace pendril
