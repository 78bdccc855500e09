#include "FormLineEdit.h"

#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

namespace pendril {

namespace {

constexpr qreal radius = 6;
constexpr int sideMargin = 6;

} // namespace

FormLineEdit::FormLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFont(Fonts::system(13));
    // The box is painted here; the style draws only the text.
    bareField(*this);
    setTextMargins(sideMargin, 0, sideMargin, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Reached by Tab, the field shows the ring every keyboard stop shows; clicked into, only its
    // stronger edge and the caret.
    FocusRing::attach(this, [](const QWidget& field) {
        return FocusRing::Shape{QRectF(field.rect()), radius};
    });
}

QSize FormLineEdit::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), fieldHeight};
}

QSize FormLineEdit::minimumSizeHint() const
{
    return {QLineEdit::minimumSizeHint().width(), fieldHeight};
}

void FormLineEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    const bool byKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
    if (!byKeyboard || hasSelectedText() || text().isEmpty()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // The base class would select the text here, inside the focus change, and a screen reader
    // is told of a selection before it is told of the focus: it reads the selected text, then
    // the field. Qt tells the focus as soon as this returns; the text is selected after that.
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !hasSelectedText()) {
                selectAll();
            }
        },
        Qt::QueuedConnection);
}

void FormLineEdit::paintEvent(QPaintEvent* event)
{
    {
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        painter.fillPath(path, Theme::color(Theme::Role::inverse, scheme,
                                            scheme == ColorScheme::dark ? 0.35 : 1.0));
        const bool focused = hasFocus() && isEnabled();
        painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, focused ? 0.45 : 0.14),
                            focused ? 1.5 : 1));
        painter.drawPath(path);
    }
    QLineEdit::paintEvent(event);
}

} // namespace pendril
