#include "FocusRing.h"

#include "CapsuleSurface.h"
#include "Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pendril {

namespace {

const char* const ringProperty = "pendrilFocusRing";

// Room around the control's rectangle for the gap and the ring, and for its antialiased edge.
constexpr int room = int(FocusRing::gap + FocusRing::width);
constexpr int reach = room + 1;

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

void FocusRing::markKeyboardFocus(const QWidget* control)
{
    if (FocusRing* ring = ringOf(control); ring != nullptr && control->hasFocus()) {
        ring->m_keyboard = true;
        ring->refresh();
    }
}

void FocusRing::setKeyboardFocus(const QWidget* control, bool keyboard)
{
    if (FocusRing* ring = ringOf(control)) {
        ring->m_keyboard = keyboard;
        ring->refresh();
    }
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

FocusRing::~FocusRing()
{
    // A host above the control may go first (the control goes with it).
    if (m_control) {
        m_control->setProperty(ringProperty, QVariant());
        m_control->removeEventFilter(this);
    }
    for (const QPointer<QWidget>& widget : std::as_const(m_between)) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
}

QRect FocusRing::bounds() const
{
    const QRect control = m_control->rect();
    if (!m_shape) {
        return control;
    }
    return control.united(m_shape(*m_control).rect.toAlignedRect());
}

QWidget* FocusRing::host() const
{
    QWidget* host = m_control->parentWidget();
    QRect ring =
        bounds().translated(m_control->geometry().topLeft()).adjusted(-room, -room, room, room);
    while (host != nullptr && !host->isWindow() && !host->rect().contains(ring)) {
        QWidget* above = host->parentWidget();
        // A scrolling area's viewport clips what it scrolls, the ring with it.
        const auto* area =
            above != nullptr ? qobject_cast<QAbstractScrollArea*>(above->parentWidget()) : nullptr;
        if (above == nullptr || (area != nullptr && area->viewport() == above)) {
            break;
        }
        ring.translate(host->pos());
        host = above;
    }
    return host;
}

void FocusRing::moveTo(QWidget* host)
{
    if (host == parentWidget()) {
        return;
    }
    for (const QPointer<QWidget>& widget : std::as_const(m_between)) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    m_between.clear();
    for (QWidget* widget = m_control->parentWidget(); widget != nullptr && widget != host;
         widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_between << widget;
    }
    setParent(host);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control) {
        // A widget between the control and the host moved or left.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
            refresh();
            break;
        default:
            break;
        }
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
        // Into a pop-up (a menu, the symbol grid) or another window and back is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* next = QApplication::focusWidget();
        const bool intoPopup = next != nullptr && next->window() != m_control->window() &&
                               next->window()->windowType() == Qt::Popup;
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !intoPopup) {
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
    case QEvent::KeyPress: {
        // Keys that move the focus or through the control make the focus the keyboard's, as on
        // the desktop: after a click the arrows bring the ring. Tab that finds no other stop
        // leaves the focus here with no focus event: the ring shows all the same (when the focus
        // moves on, its focus-out takes the ring away). In a field the arrows only move the
        // caret: a field clicked into stays without a ring while the user types and edits.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab &&
            m_control->testAttribute(Qt::WA_InputMethodEnabled)) {
            break;
        }
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_keyboard = true;
            refresh();
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::ParentChange:
        hide();
        if (m_control->parentWidget() != nullptr) {
            moveTo(m_control->parentWidget());
        }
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
    const bool shown = m_control && m_control->parentWidget() != nullptr && m_keyboard &&
                       m_control->hasFocus() && m_control->isVisible();
    if (shown) {
        moveTo(host());
        follow();
        raise();
    }
    setVisible(shown);
    update();
}

void FocusRing::follow()
{
    const QRect outline = bounds();
    const QRect ring(m_control->mapTo(parentWidget(), outline.topLeft()), outline.size());
    setGeometry(ring.adjusted(-reach, -reach, reach, reach));
}

void FocusRing::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_control) {
        return;
    }
    const Shape shape = m_shape ? m_shape(*m_control) : Shape{QRectF(m_control->rect()), 6};
    // The ring's centre line lies half its width beyond the gap.
    const qreal out = gap + width / 2;
    const QPoint origin = bounds().topLeft();
    const QRectF rect = shape.rect.translated(reach - origin.x(), reach - origin.y())
                            .adjusted(-out, -out, out, out);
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
