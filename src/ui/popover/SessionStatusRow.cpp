/*
 * Builds the status line under the popover header from the timer engine and paints it with a
 * cross-fade between the old and the new text. The static text() turns an Inputs snapshot into
 * words. follow() gathers that snapshot from the engine, and only when the resulting string
 * differs does it keep the old string in m_previous, restart the fade from 0 and repaint. Engine
 * and settings signals call follow() directly, while the engine's now ticks pass through m_clock,
 * which holds follow() as its callback and is switched by setFollowsClock. paintEvent draws the
 * previous text at opacity 1 − fade beneath the current one at fade.
 */
#include "SessionStatusRow.h"

#include "app/AppModel.h"
#include "core/time/LocaleFormat.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// The single font used for both sizing and painting, so sizeHint measures exactly what paintEvent
// draws.
QFont rowFont()
{
    return Fonts::system(SessionStatusRow::fontSize, QFont::Medium);
}

} // namespace

QString SessionStatusRow::text(const Inputs& inputs, const QLocale& locale)
{
    QString base;
    // Focus names its place in the cycle, e.g. cyclePosition 2 with sessionsBeforeLongBreak 4
    // gives "Session 2 of 4"; every other phase uses its title.
    if (inputs.phase == Phase::focus) {
        base = QStringLiteral("Session ") + QString::number(inputs.cyclePosition) +
               QStringLiteral(" of ") + QString::number(inputs.sessionsBeforeLongBreak);
    } else {
        base = title(inputs.phase);
    }
    // Idle shows the base alone, and paused takes precedence over the end time, so a paused timer
    // never shows an end.
    if (inputs.idle) {
        return base;
    }
    if (inputs.paused) {
        return base + QStringLiteral(" · paused");
    }
    // Negative seconds clamp to 0 and NaN or infinity count as 0, so the end is never before now;
    // e.g. remaining 90.4 adds 90400 ms to now.
    const double seconds = std::isfinite(inputs.remaining) ? std::max(inputs.remaining, 0.0) : 0;
    // Converted to local time before formatting, so the minute shown is in the user's zone
    // whatever zone now carries.
    const QDateTime end = inputs.now.addMSecs(qint64(std::llround(seconds * 1000))).toLocalTime();
    return base + QStringLiteral(" · ends ") + LocaleFormat::shortTime(end.time(), locale);
}

SessionStatusRow::SessionStatusRow(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_fade(Spring(0.25, 1.0), 1.0)
{
    setFont(rowFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every step of the spring repaints, which is what animates the cross-fade.
    connect(&m_fade, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    TimerEngine& engine = model.engine();
    // Any change that can alter the words recomputes the text at once rather than waiting for the
    // next tick.
    for (const auto signal :
         {&TimerEngine::phaseChanged, &TimerEngine::statusChanged,
          &TimerEngine::completedFocusSessionsChanged, &TimerEngine::plannedDurationChanged}) {
        connect(&engine, signal, this, &SessionStatusRow::follow);
    }
    // Ticks reach follow() only through the gate, and the end minute moves with now.
    connect(&engine, &TimerEngine::nowChanged, this, [this] { m_clock.tick(); });
    connect(&model.settings(), &AppSettings::sessionsBeforeLongBreakChanged, this,
            &SessionStatusRow::follow);
    follow();
    // Set straight to 1 after the first follow(), so the initial text does not fade in from an
    // empty previous string.
    m_fade.jumpTo(1);
}

void SessionStatusRow::follow()
{
    const TimerEngine& engine = m_model.engine();
    // A fresh snapshot on every call; the cycle length comes from the engine's config even when
    // the settings signal triggered the call.
    const Inputs inputs{engine.phase(),
                        engine.isIdle(),
                        engine.isPaused(),
                        engine.cyclePosition(),
                        engine.config().sessionsBeforeLongBreak,
                        engine.now(),
                        engine.remaining()};
    QString next = text(inputs, QLocale());
    // Equal text returns early with no fade restart, accessible-name change or repaint, which
    // keeps per-second ticks from flickering.
    if (next == m_text) {
        return;
    }
    // The outgoing text becomes m_previous so paintEvent can fade it out while the new one fades
    // in.
    m_previous = std::exchange(m_text, std::move(next));
    setAccessibleName(m_text);
    // Restarts from 0 even if a fade was midway, so a quick second change fades out from the most
    // recent text.
    m_fade.jumpTo(0);
    m_fade.animateTo(1);
    update();
}

QSize SessionStatusRow::sizeHint() const
{
    const QFontMetricsF metrics(rowFont());
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

void SessionStatusRow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(rowFont());
    painter.setPen(Theme::color(Theme::Role::secondary, Theme::scheme()));
    // The spring value is clamped to 0..1 before it is used as an opacity.
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    // The old text is drawn only while the fade is under way and there is one to draw; at 1 only
    // m_text remains.
    if (fade < 1 && !m_previous.isEmpty()) {
        painter.setOpacity(1 - fade);
        painter.drawText(rect(), Qt::AlignCenter, m_previous);
    }
    painter.setOpacity(fade);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace pendril
