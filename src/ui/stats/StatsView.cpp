#include "StatsView.h"

#include "DailyFocusChart.h"
#include "StatsTexts.h"
#include "WhereFocusWent.h"
#include "app/AppModel.h"
#include "app/Pane.h"
#include "ui/look/Fonts.h"
#include "ui/look/HeatmapLegend.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/ScrollSurface.h"
#include "ui/look/StatBlock.h"
#include "ui/look/ThemeForeground.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pendril {

namespace {

// The figures keep their symbol and label for good: the blocks are made with them.
std::array<StatBlock*, 6> makeFigures(const StatsViewState& state, QWidget* parent)
{
    std::array<StatBlock*, 6> blocks{};
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const StatFigure& figure = state.figures[index];
        blocks[index] = new StatBlock(figure.symbol, figure.value, figure.label, true, parent);
    }
    return blocks;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    sectionLabel(*label);
    return label;
}

} // namespace

StatsView::StatsView(AppModel& model, Clock clock, Calendar calendar, QLocale locale,
                     QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
    , m_locale(std::move(locale))
    , m_state(computeState())
    , m_content(new QWidget)
    // Every section is made in the order it shows: Tab follows the order widgets were made in.
    , m_figures(makeFigures(m_state, m_content))
    , m_heatmap(new HeatmapView(m_content))
    , m_caption(new QLabel(m_content))
    , m_chart(new DailyFocusChart(m_content))
    , m_whereFocusWent(new WhereFocusWent(model.appIdentity(), m_content))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    m_chart->setLocale(m_locale);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(sectionSpacing);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(20);
    grid->setHorizontalSpacing(0);
    for (int index = 0; index < int(m_figures.size()); ++index) {
        grid->addWidget(m_figures[std::size_t(index)], index / 3, index % 3,
                        Qt::AlignLeft | Qt::AlignTop);
        grid->setColumnStretch(index % 3, 1);
        grid->setColumnMinimumWidth(index % 3, 10);
    }
    column->addLayout(grid);

    auto* heatmapSection = new QVBoxLayout;
    heatmapSection->setSpacing(10);
    heatmapSection->addWidget(sectionTitle(StatsTexts::lastTwelveMonths, m_content));
    heatmapSection->addWidget(m_heatmap, 0, Qt::AlignLeft);
    auto* captionRow = new QHBoxLayout;
    m_caption->setFont(Fonts::caption());
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    ThemeForeground::bind(m_caption, Theme::Role::secondary);
    captionRow->addWidget(m_caption, 1, Qt::AlignVCenter);
    captionRow->addWidget(new HeatmapLegend(m_content), 0, Qt::AlignVCenter);
    heatmapSection->addLayout(captionRow);
    column->addLayout(heatmapSection);

    auto* chartSection = new QVBoxLayout;
    chartSection->setSpacing(10);
    chartSection->addWidget(sectionTitle(StatsTexts::lastFourteenDays, m_content));
    chartSection->addWidget(m_chart);
    column->addLayout(chartSection);

    column->addWidget(m_whereFocusWent);
    column->addStretch();
    setWidget(m_content);
    ScrollSurface::apply(*this);
    ScrollSurface::scrollsByKeyboard(*this);
    // While it scrolls the pane is a Tab stop of its own (arrows move it): named, not silent.
    setAccessibleName(title(Pane::statistics));

    // Every input of the state: the history, the settings it reads, and the streak, which the
    // model also announces when the day rolls over.
    connect(&m_model, &AppModel::sessionsChanged, this, &StatsView::scheduleRefresh);
    connect(&m_model, &AppModel::streakChanged, this, &StatsView::scheduleRefresh);
    const AppSettings* settings = &m_model.settings();
    for (const auto changed :
         {&AppSettings::dailyGoalMinutesChanged, &AppSettings::dayStartHourChanged,
          &AppSettings::streakFreezesEnabledChanged, &AppSettings::focusGuardModeChanged,
          &AppSettings::distractingAppsChanged, &AppSettings::distractingSitesChanged}) {
        connect(settings, changed, this, &StatsView::scheduleRefresh);
    }
    // The scroll bar's coming and going changes the viewport, not the column the heat map fills.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &StatsView::measure);

    present(m_state);
}

void StatsView::scheduleRefresh()
{
    // Several inputs often change together (an import sets the history and the settings): one
    // computation serves them all.
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending) {
            refresh();
        }
    });
}

StatsViewState StatsView::computeState() const
{
    const AppSettings& settings = m_model.settings();
    StatsInputs inputs;
    inputs.sessions = m_model.sessions();
    inputs.goalMinutes = settings.dailyGoalMinutes();
    inputs.dayStartHour = int(settings.dayStartHour());
    inputs.streakFreezesEnabled = settings.streakFreezesEnabled();
    inputs.focusGuardOff = settings.focusGuardMode() == FocusGuardMode::off;
    inputs.distracting = settings.distractingSet();
    inputs.now = m_clock();
    inputs.calendar = m_calendar;
    inputs.locale = m_locale;
    return StatsViewState::of(inputs);
}

void StatsView::refresh()
{
    m_refreshPending = false;
    StatsViewState state = computeState();
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    present(m_state);
}

void StatsView::present(const StatsViewState& state)
{
    for (std::size_t index = 0; index < m_figures.size(); ++index) {
        m_figures[index]->setValue(state.figures[index].value);
    }
    m_caption->setText(state.heatmapCaption);
    m_chart->setData(state.chartDays, state.chartMinutes, state.goal);
    m_whereFocusWent->setState(state.whereFocusWent);
    applyHeatmap();
}

void StatsView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    measure();
}

void StatsView::measure()
{
    // The bar's own width, as its style sheet sets it.
    const int bar = verticalScrollBar()->sizeHint().width();
    const int frame = 2 * frameWidth();
    const double width = std::max(0, this->width() - frame - bar - 2 * margin);
    // While the bar is hidden its room stays empty on the right, so every section keeps the
    // heat map's width.
    // Asked of the bar's own state: before the pane is first shown no child is visible yet.
    const int right = margin + (verticalScrollBar()->isVisibleTo(this) ? 0 : bar);
    if (auto* layout = m_content->layout(); layout->contentsMargins().right() != right) {
        layout->setContentsMargins(margin, margin, right, margin);
    }
    if (width != m_contentWidth) {
        m_contentWidth = width;
        applyHeatmap();
    }
}

void StatsView::applyHeatmap()
{
    HeatmapView::Fields fields;
    fields.minutesByDay = m_state.minutesByDay;
    fields.frozenDays = m_state.frozenDays;
    fields.goal = m_state.goal;
    fields.today = m_state.today;
    fields.weeks = StatsViewState::heatmapWeeks;
    fields.cell = StatsViewState::cellSize(m_contentWidth);
    fields.gap = StatsViewState::heatmapGap;
    fields.width = m_contentWidth;
    fields.calendar = m_calendar;
    fields.labelHeight = 13;
    fields.labelSpacing = 5;
    m_heatmap->setFields(std::move(fields));
}

} // namespace pendril
