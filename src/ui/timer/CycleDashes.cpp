/*
 * Paints a row of rounded dashes from a CycleDashesState that setValues rebuilds; a dash may
 * pulse, its opacity stepping between pulseLow and pulseHigh. The pulse runs on its own elapsed
 * clock and a single-shot timer set for the next moment the drawn step changes, so the widget
 * repaints only when a dash looks different. syncPulse starts or stops this whenever values change
 * or the widget is shown or hidden. takeFrame lets a nearby repaint carry a step that is due soon.
 */
#include "ui/timer/CycleDashes.h"

#include "ui/look/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendril {

CycleDashes::CycleDashes(QWidget* parent)
    : QWidget(parent)
    , m_state(CycleDashesState::of(Phase::focus, 1, 4, false, false))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_pulseStep.setSingleShot(true);
    m_pulseStep.setTimerType(Qt::PreciseTimer);
    // Each wake draws the pulse as of now and sets the timer for the step after.
    connect(&m_pulseStep, &QTimer::timeout, this, [this] {
        m_pulseAt = m_pulseClock.elapsed();
        update();
        schedulePulseStep();
    });
    setValues(Phase::focus, 1, 4, false, false);
}

void CycleDashes::setValues(Phase phase, qint64 position, qint64 length, bool isRunning,
                            bool reduceMotion)
{
    CycleDashesState state = CycleDashesState::of(phase, position, length, isRunning, reduceMotion);
    // Only a change in dash count changes the size hint, so geometry is recomputed only then.
    const bool resized = state.dashes.size() != m_state.dashes.size();
    m_state = std::move(state);
    setToolTip(m_state.tooltip);
    setAccessibleName(m_state.label);
    if (resized) {
        updateGeometry();
    }
    syncPulse();
    update();
}

bool CycleDashes::wantsPulse() const
{
    return std::any_of(m_state.dashes.cbegin(), m_state.dashes.cend(),
                       [](const auto& dash) { return dash.pulses; });
}

namespace {

// The pulse's step at `ms`: 0 at the low end, pulseSteps at the high end.
int pulseLevel(qint64 ms)
{
    const qint64 swing = CycleDashesState::pulseSwingMs;
    // Folds time into a back-and-forth: with a 1400 ms swing, both 700 ms and 2100 ms give along =
    // 0.5, eased to 0.5 and level 8.
    const qint64 loop = ms % (2 * swing);
    const double t = double(loop) / double(swing);
    const double along = t <= 1 ? t : 2 - t;
    // Eases in and out across each swing.
    const double eased = (1 - std::cos(along * std::numbers::pi)) / 2;
    return int(std::lround(eased * CycleDashes::pulseSteps));
}

} // namespace

double CycleDashes::pulseOpacityAt(qint64 ms)
{
    // Level 8 of 16 gives 0.3 + 0.45 * 8 / 16 = 0.525.
    return CycleDashesState::pulseLow +
           (CycleDashesState::pulseHigh - CycleDashesState::pulseLow) * pulseLevel(ms) / pulseSteps;
}

qint64 CycleDashes::nextPulseStepAt(qint64 ms)
{
    // A step lasts at most the time the ease lingers at either end, well within a swing.
    const int level = pulseLevel(ms);
    qint64 next = ms + 1;
    // Scans forward a millisecond at a time, giving up one swing past ms.
    while (pulseLevel(next) == level && next < ms + CycleDashesState::pulseSwingMs) {
        ++next;
    }
    return next;
}

double CycleDashes::pulseOpacity() const
{
    return m_pulsing ? pulseOpacityAt(m_pulseAt) : CycleDashesState::pulseLow;
}

void CycleDashes::takeFrame(qint64 withinMs)
{
    if (!m_pulsing) {
        return;
    }
    const qint64 now = m_pulseClock.elapsed();
    const qint64 next = nextPulseStepAt(m_pulseAt);
    // A step not due within the coming frame is left to the timer.
    if (next > now + withinMs) {
        return;
    }
    // Drawn at most one frame early: no one sees a step of a dash this small come that soon.
    m_pulseAt = std::max(next, now);
    update();
    // The timer is set again past the step just taken, so that step is not drawn twice.
    schedulePulseStep();
}

void CycleDashes::schedulePulseStep()
{
    const qint64 now = m_pulseClock.elapsed();
    // A step already due fires at once instead of with a negative interval.
    m_pulseStep.start(int(std::max<qint64>(0, nextPulseStepAt(m_pulseAt) - now)));
}

void CycleDashes::syncPulse()
{
    // Wakes only while shown: a closed panel runs no pulse.
    const bool run = wantsPulse() && isVisible();
    if (run && !m_pulsing) {
        m_pulsing = true;
        // Each run starts at the low end, the same opacity pulseOpacity gives while not pulsing,
        // so starting shows no jump.
        m_pulseClock.start();
        m_pulseAt = 0;
        schedulePulseStep();
    } else if (!run && m_pulsing) {
        m_pulsing = false;
        m_pulseStep.stop();
    }
}

QSize CycleDashes::sizeHint() const
{
    return {int(std::ceil(CycleDashesState::rowWidth(m_state.dashes.size()))),
            int(CycleDashesState::dashHeight)};
}

void CycleDashes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor& primary = Theme::color(Theme::Role::primary, Theme::scheme());
    const double rowWidth = CycleDashesState::rowWidth(m_state.dashes.size());
    // Four dashes make 4 * 7 + 3 * 4 = 40 pixels, centred in the widget's width.
    double x = (width() - rowWidth) / 2;
    const double y = (height() - CycleDashesState::dashHeight) / 2;
    const double radius = CycleDashesState::dashHeight / 2;
    for (const auto& dash : m_state.dashes) {
        QColor ink = primary;
        // Both the pulse opacity and a fixed one are scaled by the theme colour's own alpha.
        ink.setAlphaF(primary.alphaF() * (dash.pulses ? pulseOpacity() : dash.opacity));
        painter.setBrush(ink);
        painter.drawRoundedRect(
            QRectF(x, y, CycleDashesState::dashWidth, CycleDashesState::dashHeight), radius,
            radius);
        x += CycleDashesState::dashWidth + CycleDashesState::spacing;
    }
}

void CycleDashes::showEvent(QShowEvent*)
{
    syncPulse();
}

void CycleDashes::hideEvent(QHideEvent*)
{
    syncPulse();
}

} // namespace pendril
