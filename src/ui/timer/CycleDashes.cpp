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
    // One loop is a swing up and a swing down, eased in pulseOpacity().
    m_pulseFrames.setInterval(pulseFrameMs);
    m_pulseFrames.setTimerType(Qt::PreciseTimer);
    connect(&m_pulseFrames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setValues(Phase::focus, 1, 4, false, false);
}

void CycleDashes::setValues(Phase phase, qint64 position, qint64 length, bool isRunning,
                            bool reduceMotion)
{
    CycleDashesState state = CycleDashesState::of(phase, position, length, isRunning, reduceMotion);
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

bool CycleDashes::isPulsing() const
{
    return m_pulseFrames.isActive();
}

double CycleDashes::pulseOpacity() const
{
    if (!isPulsing()) {
        return CycleDashesState::pulseLow;
    }
    // Eases in and out across each swing of the loop.
    const qint64 loop = m_pulseClock.elapsed() % (2 * CycleDashesState::pulseSwingMs);
    const double t = double(loop) / CycleDashesState::pulseSwingMs;
    const double swing = t <= 1 ? t : 2 - t;
    const double eased = (1 - std::cos(swing * std::numbers::pi)) / 2;
    return CycleDashesState::pulseLow +
           (CycleDashesState::pulseHigh - CycleDashesState::pulseLow) * eased;
}

void CycleDashes::syncPulse()
{
    // Wakes only while shown: a closed panel runs no pulse.
    const bool run = wantsPulse() && isVisible();
    if (run && !isPulsing()) {
        m_pulseClock.start();
        m_pulseFrames.start();
    } else if (!run && isPulsing()) {
        m_pulseFrames.stop();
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
    double x = (width() - rowWidth) / 2;
    const double y = (height() - CycleDashesState::dashHeight) / 2;
    const double radius = CycleDashesState::dashHeight / 2;
    for (const auto& dash : m_state.dashes) {
        QColor ink = primary;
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
