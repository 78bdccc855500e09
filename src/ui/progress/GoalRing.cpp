/*
 * Draws today's focus minutes against a goal as a ring whose arc springs towards the filled share,
 * with a rolling minutes label as a child widget and the goal text painted under it. setValues
 * stores the pair, refreshes the tooltip and accessible name, starts the arc spring and
 * repositions the label. resizeEvent repositions the label again, since its place depends on the
 * widget's size. paintEvent draws a faint full track, then the arc from twelve o'clock, then the
 * goal line just below the label.
 */
#include "ui/progress/GoalRing.h"

#include "core/time/TimeFormat.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/RollingText.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

GoalRing::GoalRing(QWidget* parent)
    : QWidget(parent)
    , m_arc(Spring(0.5, 1.0), 0)
    , m_minutesText(new RollingText(this))
{
    m_minutesText->setFont(Fonts::system(12, QFont::DemiBold));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_arc, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Read as one sentence (its tooltip's), not as the minutes drawn inside.
    FigureStop::attach(*this, {.leaf = [] { return true; }}, FocusRing::circle);
    // Starts at 0 of 1 so the tooltip, label and arc hold values before the first real setValues.
    setValues(0, 1);
}

double GoalRing::fraction(qint64 minutes, qint64 goal)
{
    // A goal of 0 or below counts as 1, avoiding division by zero: 35 of 50 gives 0.7, 80 of 50
    // clamps to 1, 5 of 0 gives 5 then 1, and negative minutes clamp to 0.
    const double value = double(minutes) / double(std::max<qint64>(goal, 1));
    return std::clamp(value, 0.0, 1.0);
}

QString GoalRing::tooltip(qint64 minutes, qint64 goal)
{
    return QStringLiteral("Today: ") + TimeFormat::duration(minutes) + QStringLiteral(" of your ") +
           TimeFormat::duration(goal) + QStringLiteral(" goal");
}

QString GoalRing::goalText(qint64 goal)
{
    return QLatin1Char('/') + QString::number(goal) + QLatin1Char('m');
}

void GoalRing::setValues(qint64 minutes, qint64 goal)
{
    m_minutes = minutes;
    m_goal = goal;
    setToolTip(tooltip(minutes, goal));
    // The accessible name repeats the tooltip, so assistive tools read the full sentence.
    setAccessibleName(tooltip(minutes, goal));
    // The arc animates from its currently drawn value, while the numbers change at once.
    m_arc.animateTo(fraction(minutes, goal));
    m_minutesText->setText(QString::number(minutes));
    // The label's width changes with its digit count, so it is re-centred on each update.
    placeMinutes();
    update();
}

void GoalRing::resizeEvent(QResizeEvent*)
{
    placeMinutes();
}

// The minutes over the goal, the two centred together in the ring.
void GoalRing::placeMinutes()
{
    const QSize size = m_minutesText->sizeHint();
    const double total = size.height() + QFontMetricsF(Fonts::system(8)).height();
    const double top = ringRect().center().y() - total / 2;
    // Centred horizontally in the widget and rounded to whole pixels.
    m_minutesText->setGeometry(int(std::lround((width() - size.width()) / 2.0)),
                               int(std::lround(top)), size.width(), size.height());
}

QSize GoalRing::sizeHint() const
{
    // The stroke straddles the circle, so half of lineWidth sticks out on each side: 40 + 3.5 =
    // 43.5, rounded up to 44.
    const int side = int(std::ceil(diameter + lineWidth));
    return {side, side};
}

QRectF GoalRing::ringRect() const
{
    return {(width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter};
}

void GoalRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const QRectF ring = ringRect();

    painter.setBrush(Qt::NoBrush);
    // The track is drawn first at low alpha with flat caps, then the filled arc on top of it with
    // round caps at its ends.
    painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.08), lineWidth, Qt::SolidLine,
                        Qt::FlatCap));
    painter.drawEllipse(ring);
    const double shown = std::clamp(m_arc.value(), 0.0, 1.0);
    // At 0 no arc is drawn; e.g. shown 0.7 spans −4032 sixteenths, which is 252 degrees clockwise.
    if (shown > 0) {
        painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme), lineWidth, Qt::SolidLine,
                            Qt::RoundCap));
        // From twelve o'clock, clockwise (Qt's angles run counter-clockwise in 1/16 degrees).
        painter.drawArc(ring, 90 * 16, -int(std::lround(shown * 360 * 16)));
    }

    const QFont goalFont = Fonts::system(8);
    const QFontMetricsF goalMetrics(goalFont);
    painter.setFont(goalFont);
    painter.setPen(Theme::color(Theme::Role::secondary, scheme));
    // Placed one pixel under the label's current geometry, so it follows wherever placeMinutes put
    // the label; goal 50 reads "/50m".
    painter.drawText(
        QRectF(0, m_minutesText->geometry().bottom() + 1, width(), goalMetrics.height()),
        Qt::AlignHCenter | Qt::AlignVCenter, goalText(m_goal));
}

} // namespace pendril
