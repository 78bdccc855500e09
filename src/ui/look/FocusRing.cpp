#include "FocusRing.h"

#include "CapsuleSurface.h"
#include "Theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

const char* const ringProperty = "pendrilFocusRing";

// Room around the control's rectangle for the gap, the ring and its antialiased edge.
constexpr int reach = int(FocusRing::gap + FocusRing::width) + 1;

FocusRing* ringOf(const QWidget* control)
{
    return control != nullptr
               ? qobject_cast<FocusRing*>(control->property(ringProperty).value<QObject*>())
               : nullptr;
}

} // namespace

FocusRing* FocusRing::attach(QWidget* control, ShapeOf shape)
{
    if (FocusRing* existing = ringOf(control)) {
        existing->m_shape = std::move(shape);
        existing->update();
        return existing;
    }
    return new FocusRing(control, std::move(shape));
}

FocusRing::Shape FocusRing::capsule(const QWidget& control)
{
    return {QRectF(control.rect()), -1};
}

FocusRing::Shape FocusRing::circle(const QWidget& control)
{
    const qreal side = std::min(control.width(), control.height());
    return {QRectF((control.width() - side) / 2.0, (control.height() - side) / 2.0, side, side),
            -1};
}

bool FocusRing::isShown(const QWidget* control)
{
    const FocusRing* ring = ringOf(control);
    return ring != nullptr && ring->isVisible();
}

void FocusRing::handOver(const QWidget* from, QWidget* to)
{
    if (to == nullptr) {
        return;
    }
    const FocusRing* before = ringOf(from);
    const bool keyboard = before != nullptr && before->m_keyboard && from->hasFocus();
    if (FocusRing* after = ringOf(to)) {
        after->m_keyboard = keyboard;
    }
    to->setFocus(keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (FocusRing* after = ringOf(to)) {
        after->refresh();
    }
}

void FocusRing::handOverInList(const QWidget* from, const QList<QWidget*>& rows, qsizetype index,
                               QWidget* fallback)
{
    QWidget* to = fallback;
    if (!rows.isEmpty()) {
        to = rows[std::clamp<qsizetype>(index, 0, rows.size() - 1)];
    }
    handOver(from, to);
}

FocusRing::FocusRing(QWidget* control, ShapeOf shape)
    : QWidget(control->parentWidget())
    , m_control(control)
    , m_shape(std::move(shape))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->setProperty(ringProperty, QVariant::fromValue<QObject*>(this));
    control->installEventFilter(this);
    // Goes with its control, whoever owns it now.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control) {
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_keyboard = true;
            break;
        case Qt::MouseFocusReason:
            m_keyboard = false;
            break;
        default:
            // Back from a pop-up or another window, or moved by the program: as it was.
            break;
        }
        refresh();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            m_keyboard = false;
        }
        refresh();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keyboard = false;
        refresh();
        break;
    case QEvent::ParentChange:
        setParent(m_control->parentWidget());
        refresh();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::refresh()
{
    const bool shown = m_control && parentWidget() != nullptr && m_keyboard &&
                       m_control->hasFocus() && m_control->isVisible();
    if (shown) {
        follow();
        raise();
    }
    setVisible(shown);
    update();
}

void FocusRing::follow()
{
    setGeometry(m_control->geometry().adjusted(-reach, -reach, reach, reach));
}

void FocusRing::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_control) {
        return;
    }
    const Shape shape = m_shape ? m_shape(*m_control) : Shape{QRectF(m_control->rect()), 6};
    // The ring's centre line lies half its width beyond the gap.
    const qreal out = gap + width / 2;
    const QRectF rect = shape.rect.translated(reach, reach).adjusted(-out, -out, out, out);
    QPainterPath path;
    if (shape.radius < 0) {
        path = CapsuleSurface::capsule(rect);
    } else {
        path.addRoundedRect(rect, shape.radius + out, shape.radius + out);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::Role::primary, Theme::scheme(), opacity), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace pendril
