#include "TaskRowMotion.h"

#include "TaskRow.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

namespace pendril {

namespace {

// The list's spring for rows coming, going and moving.
const Spring listSpring(0.5, 0.85);

} // namespace

TaskRowMotion::TaskRowMotion(TaskRow& row)
    : m_row(&row)
    , m_top(listSpring, 0.0)
    , m_opacity(listSpring, 1.0)
{
    connect(&m_top, &SpringAnimation::valueChanged, this, &TaskRowMotion::topChanged);
    connect(&m_top, &QAbstractAnimation::finished, this, &TaskRowMotion::topStopped);
    connect(&m_opacity, &SpringAnimation::valueChanged, this,
            [this](double value) { applyOpacity(value); });
    connect(&m_opacity, &QAbstractAnimation::finished, this, &TaskRowMotion::opacityStopped);
}

void TaskRowMotion::jumpTo(int top)
{
    m_top.jumpTo(top);
}

void TaskRowMotion::slideTo(int top, bool animated)
{
    // A row about to fade in appears at its place rather than sliding there unseen.
    const bool fresh = m_opacity.value() == 0.0 && m_opacity.target() == 0.0;
    if (animated && !fresh) {
        m_top.animateTo(top);
    } else {
        m_top.jumpTo(top);
    }
}

void TaskRowMotion::fadeTo(qreal opacity, bool animated)
{
    if (animated) {
        m_opacity.animateTo(opacity);
    } else {
        m_opacity.jumpTo(opacity);
    }
}

bool TaskRowMotion::isMoving() const
{
    return m_top.state() == QAbstractAnimation::Running || isFading();
}

bool TaskRowMotion::isFading() const
{
    return m_opacity.state() == QAbstractAnimation::Running;
}

void TaskRowMotion::applyOpacity(qreal opacity)
{
    if (m_row == nullptr) {
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_row->graphicsEffect());
    if (opacity >= 1.0) {
        // A row at full opacity draws directly, with no effect in between.
        if (effect != nullptr) {
            m_row->setGraphicsEffect(nullptr);
        }
        return;
    }
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(m_row);
        m_row->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

} // namespace pendril
