/*
 * Builds the popover's progress tab, with a streak block of flame, rolling number, caption and
 * small statistics, a goal ring and a heat map, and fills them from the model in refresh(). Model
 * and settings change signals and showing the tab all go through scheduleRefresh(), which queues
 * one refresh for a later turn of the event loop however many signals arrive first. refresh()
 * reads the streak once and derives every text, colour role and heat-map field from it and the
 * settings, using the injected clock and calendar to decide which day is today. The static text
 * builders hold all the wording, so they can be checked without widgets.
 */
#include "ui/progress/ProgressTab.h"

#include "app/AppModel.h"
#include "core/stats/Stats.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/RollingText.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"
#include "ui/progress/GoalRing.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace pendril {

// One small statistic of the streak block: a symbol and a short text, caption size, secondary.
class MetaStat : public QWidget {
public:
    MetaStat(QString symbol, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFont(Fonts::caption());
        // Fixed policy: the size comes from sizeHint, which setText refreshes through
        // updateGeometry.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Read as its text, with its tooltip as the description.
        FigureStop::attach(*this);
    }

    const QString& symbol() const { return m_symbol; }
    const QString& text() const { return m_text; }
    void setText(const QString& text)
    {
        // Unchanged text returns early, so refresh() can set every stat each time without relayout
        // or repaint.
        if (text != m_text) {
            m_text = text;
            setAccessibleName(text);
            updateGeometry();
            update();
        }
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Width is the 9-point symbol, a 3-pixel gap and the text, the same layout paintEvent
        // uses, so hint and drawing agree.
        return {Symbols::glyphSize(9) + 3 + metrics.horizontalAdvance(m_text), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = Theme::color(Theme::Role::secondary, Theme::scheme());
        const int glyph = Symbols::glyphSize(9);
        // The symbol is centred vertically, and the text starts after the glyph and gap and fills
        // the remaining width.
        Symbols::paint(painter, QRectF(0, (height() - glyph) / 2.0, glyph, glyph), m_symbol,
                       Symbols::Weight::bold, color);
        painter.setPen(color);
        painter.drawText(QRect(glyph + 3, 0, width() - glyph - 3, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_symbol;
    QString m_text;
};

namespace {

// Streak goals in ascending order; milestoneText relies on that order to stop at the first one not
// yet passed.
constexpr std::array<qint64, 4> milestones{7, 30, 100, 365};

// The flame before the streak's number, in the line's colour.
class Flame : public QWidget {
public:
    explicit Flame(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Fixed at the glyph size of a 15-point symbol, so the flame does not stretch with the
        // line's layout.
        setFixedSize(Symbols::glyphSize(15), Symbols::glyphSize(15));
    }
    void setRole(Theme::Role role)
    {
        // Set together with the number's role in refresh(), so flame and number always switch
        // colour as a pair.
        m_role = role;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), u"flame.fill", Symbols::Weight::bold,
                       Theme::color(m_role, Theme::scheme()));
    }

private:
    Theme::Role m_role = Theme::Role::secondary;
};

} // namespace

// Walks the milestones in order and returns at the first one the streak has not passed: 0 gives "7
// days to your 7-day milestone", 7 gives "7-day milestone reached", 29 gives "1 day to your 30-day
// milestone" in the singular, and anything above 365 falls through to the closing line.
QString ProgressTab::milestoneText(qint64 streak)
{
    for (const qint64 milestone : milestones) {
        if (streak == milestone) {
            return QString::number(milestone) + QStringLiteral("-day milestone reached");
        }
        if (streak < milestone) {
            const qint64 days = milestone - streak;
            return QString::number(days) + QStringLiteral(" day") +
                   (days == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to your ") +
                   QString::number(milestone) + QStringLiteral("-day milestone");
        }
    }
    return QStringLiteral("Over a year of focus. Legendary.");
}

QString ProgressTab::bestText(qint64 longest)
{
    return QString::number(longest) + QStringLiteral(" best");
}

// Singular only for exactly 1; 0 and 2 both read "freezes".
QString ProgressTab::freezesText(qint64 freezes)
{
    return QString::number(freezes) +
           (freezes == 1 ? QStringLiteral(" freeze") : QStringLiteral(" freezes"));
}

QString ProgressTab::scoreText(double score)
{
    // Halves away from zero.
    return QString::number(qint64(std::round(score * 100))) + QStringLiteral("% focused");
}

ProgressTab::ProgressTab(AppModel& model, Clock clock, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(20);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* block = new QVBoxLayout;
    block->setSpacing(5);

    // The streak line is its own widget so flame, number and caption share one tooltip and one
    // accessible name.
    m_streakLine = new QWidget(this);
    auto* line = new QHBoxLayout(m_streakLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* flame = new Flame(m_streakLine);
    m_streakFlame = flame;
    m_streakNumber = new RollingText(m_streakLine);
    m_streakNumber->setFont(Fonts::system(24, QFont::DemiBold));
    m_streakLabel = new QLabel(QStringLiteral("day streak"), m_streakLine);
    m_streakLabel->setFont(Fonts::callout());
    m_streakLabel->setTextFormat(Qt::PlainText);
    // One level below the primary line, and no lower beside a secondary one: a level below that
    // would no longer read.
    ThemeForeground::bind(m_streakLabel, Theme::Role::secondary);
    line->addWidget(flame, 0, Qt::AlignVCenter);
    line->addWidget(m_streakNumber, 0, Qt::AlignVCenter);
    line->addWidget(m_streakLabel, 0, Qt::AlignVCenter);
    line->addStretch();
    block->addWidget(m_streakLine);
    // One figure with its caption and the milestone (its tooltip) as the description: the
    // number and the caption alone say nothing.
    FigureStop::attach(
        *m_streakLine,
        {.name =
             [this] { return m_streakNumber->text() + QLatin1Char(' ') + m_streakLabel->text(); },
         .leaf = [] { return true; }});

    auto* stats = new QHBoxLayout;
    stats->setSpacing(12);
    // Each stat's symbol name is kept and handed to Symbols::paint on every repaint.
    m_best = new MetaStat(QStringLiteral("trophy"), this);
    m_freezes = new MetaStat(QStringLiteral("snowflake"), this);
    m_freezes->setToolTip(freezesTooltip);
    m_score = new MetaStat(QStringLiteral("scope"), this);
    m_score->setToolTip(scoreTooltip);
    stats->addWidget(m_best);
    stats->addWidget(m_freezes);
    stats->addWidget(m_score);
    stats->addStretch();
    block->addLayout(stats);

    top->addLayout(block);
    top->addStretch(1);
    top->addSpacing(8);
    m_ring = new GoalRing(this);
    top->addWidget(m_ring, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_heatmap = new HeatmapView(this);
    column->addWidget(m_heatmap, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Every input that affects the tab queues a refresh instead of computing at once, so several
    // signals from one model update cost a single computation.
    const auto changed = [this] { scheduleRefresh(); };
    connect(&m_model, &AppModel::streakChanged, this, changed);
    connect(&m_model, &AppModel::todayMinutesChanged, this, changed);
    connect(&m_model, &AppModel::todayFocusScoreChanged, this, changed);
    connect(&m_model, &AppModel::sessionsChanged, this, changed);
    const AppSettings& settings = m_model.settings();
    connect(&settings, &AppSettings::dailyGoalMinutesChanged, this, changed);
    connect(&settings, &AppSettings::dayStartHourChanged, this, changed);
    // Computes immediately so the tab has content before the event loop first runs.
    refresh();
}

void ProgressTab::scheduleRefresh()
{
    // A refresh already queued will read this change too, so a second one is not queued.
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    // Queued so it runs after the current chain of signals finishes; the flag is checked again
    // because a direct refresh() in between clears it and turns the queued call into a no-op.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending) {
                refresh();
            }
        },
        Qt::QueuedConnection);
}

void ProgressTab::showEvent(QShowEvent* event)
{
    // Base handling first, then a queued refresh, since the day or the streak may differ from the
    // last computation.
    QWidget::showEvent(event);
    scheduleRefresh();
}

QList<QWidget*> ProgressTab::metaStats() const
{
    QList<QWidget*> shown{m_best, m_freezes};
    // isHidden reflects the tab's own setVisible on the score, whether or not the tab itself is on
    // screen.
    if (!m_score->isHidden()) {
        shown << m_score;
    }
    return shown;
}

void ProgressTab::refresh()
{
    // Cleared first so a queued call arriving later finds nothing to do; each computation is
    // counted.
    m_refreshPending = false;
    ++m_computations;
    const AppSettings& settings = m_model.settings();
    // The streak is read once and used throughout.
    const StreakResult streak = m_model.streak();
    const qint64 minutes = m_model.todayMinutes();
    const auto score = m_model.todayFocusScore();
    const qint64 goal = settings.dailyGoalMinutes();
    const int dayStartHour = int(settings.dayStartHour());

    // When today's goal is met, number and flame use the primary role; otherwise both use
    // secondary.
    const Theme::Role role = streak.todayMet ? Theme::Role::primary : Theme::Role::secondary;
    const QString number = QString::number(streak.current);
    // Compared as text before it is set, so the accessible notice fires only when the number
    // actually changes.
    const bool streakChanged = number != m_streakNumber->text();
    m_streakNumber->setText(number);
    if (streakChanged) {
        AccessibleNotice::nameChanged(*m_streakLine);
    }
    m_streakNumber->setRole(role);
    // m_streakFlame is stored as a plain QWidget but is created as a Flame in the constructor,
    // which is what makes this cast valid.
    static_cast<Flame*>(m_streakFlame)->setRole(role);
    m_streakLine->setToolTip(milestoneText(streak.current));
    m_best->setText(bestText(streak.longest));
    m_freezes->setText(freezesText(streak.freezesAvailable));
    // Without a score the stat is hidden and keeps its old text, and metaStats() then lists only
    // two entries.
    m_score->setVisible(score.has_value());
    if (score) {
        m_score->setText(scoreText(*score));
    }
    m_ring->setValues(minutes, goal);

    HeatmapView::Fields fields;
    // Minutes per day are taken from every session, with days split at dayStartHour; today is
    // built from the injected clock with the same hour and calendar.
    fields.minutesByDay = Stats::focusMinutesByDay(m_model.sessions(), dayStartHour, m_calendar);
    fields.frozenDays = streak.frozenDays;
    fields.goal = goal;
    fields.today = DayKey(m_clock(), dayStartHour, m_calendar);
    fields.calendar = m_calendar;
    // The fields are moved in as one set, so the heat map never mixes values from two refreshes.
    m_heatmap->setFields(std::move(fields));
}

} // namespace pendril
