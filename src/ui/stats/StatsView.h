#pragma once

#include "StatsViewState.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QLocale>
#include <QScrollArea>

#include <array>

class QLabel;

namespace pendril {

class AppModel;
class DailyFocusChart;
class HeatmapView;
class StatBlock;
class WhereFocusWent;

// The main window's statistics pane: six key figures of the whole history, a year of days as a
// heat map against the daily goal, the last 14 days as bars and where focus went, in one
// scrolling column. It only reads. Its state is computed again when the history or a setting it
// reads changes, when the day rolls over, and when the column's width changes the heat map's
// cell size; never while painting and never on the clock's tick.
class StatsView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int margin = 28;
    static constexpr int sectionSpacing = 28;
    static constexpr int initialContentWidth = 660;

    // `model` must outlive the pane.
    StatsView(AppModel& model, Clock clock, Calendar calendar, QLocale locale,
              QWidget* parent = nullptr);

    const StatsViewState& state() const { return m_state; }
    // The width the heat map fills: the column inside the margins, with the vertical scroll
    // bar's width always set aside so the cells keep their size as the bar comes and goes.
    double contentWidth() const { return m_contentWidth; }

    const HeatmapView& heatmap() const { return *m_heatmap; }
    const DailyFocusChart& chart() const { return *m_chart; }
    const WhereFocusWent& whereFocusWent() const { return *m_whereFocusWent; }
    const std::array<StatBlock*, 6>& figures() const { return m_figures; }

    // Computes the state now instead of on the next turn of the event loop.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StatsViewState computeState() const;
    // Hands the state to the sections.
    void present(const StatsViewState& state);
    void scheduleRefresh();
    void measure();
    void applyHeatmap();

    AppModel& m_model;
    Clock m_clock;
    Calendar m_calendar;
    QLocale m_locale;
    StatsViewState m_state;
    double m_contentWidth = initialContentWidth;
    bool m_refreshPending = false;

    QWidget* m_content;
    std::array<StatBlock*, 6> m_figures{};
    HeatmapView* m_heatmap;
    QLabel* m_caption;
    DailyFocusChart* m_chart;
    WhereFocusWent* m_whereFocusWent;
};

} // namespace pendril
