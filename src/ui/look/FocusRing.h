#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace pendril {

// The look's keyboard focus ring: a 2 px ring of the primary colour at reduced opacity, 1 px
// outside a control's shape. It shows while the control holds a focus the keyboard gave it (Tab,
// Backtab, a shortcut, or a hand-over after a keyboard action), never after a click, and it
// follows the scheme. Drawn by an overlay over the control, so a ring around a solid control
// stays visible: on the control's parent, or on the nearest ancestor with room for the whole
// ring when the parent holds the control flush (a row of chips, a stepper's buttons), but never
// beyond the window or the content of a scrolling area.
//
//     FocusRing::attach(button, FocusRing::capsule);
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // The outline the ring follows, in the control's coordinates; radius < 0 makes a capsule.
    // It may reach beyond the control: a field's ring goes round the box its owner paints.
    struct Shape {
        QRectF rect;
        qreal radius = 6;
    };
    using ShapeOf = std::function<Shape(const QWidget& control)>;

    static constexpr qreal width = 2;
    static constexpr qreal gap = 1;
    static constexpr qreal opacity = 0.5;

    // Rings `control` from now on (attaching twice changes the shape). Without a shape the ring
    // follows the control's rectangle with 6 px corners.
    static FocusRing* attach(QWidget* control, ShapeOf shape = {});
    // Shapes for attach().
    static Shape capsule(const QWidget& control);
    static Shape circle(const QWidget& control);

    // Whether `control`'s ring is drawn now.
    static bool isShown(const QWidget* control);
    // A key that moves through a control (an arrow in a list or a segmented control) was pressed
    // on `control` while it has the focus: the focus is the keyboard's now, ring and all, and a
    // hand-over carries the ring on. (The ring sees such keys itself where no other filter of
    // the control takes them first.)
    static void markKeyboardFocus(const QWidget* control);

    // Whether the focus `control` has, or takes next, is the keyboard's: a window that opens
    // with a control focused (a dialog's default button) shows the ring only when the keyboard
    // opened it.
    static void setKeyboardFocus(const QWidget* control, bool keyboard);

    // Moves the focus from a control that goes away (a removed row's button) to `to`, keeping
    // the ring when the keyboard had put the focus there and no ring after a click.
    static void handOver(const QWidget* from, QWidget* to);
    // The same for a list whose row with the focus went: the focus stays in the list, on
    // `rows[index]` (the row that followed, now in its place), else on the last of `rows` (the
    // one before it), else on `fallback` (the list's add control). `rows` are the controls of
    // the rows left, in order.
    static void handOverInList(const QWidget* from, const QList<QWidget*>& rows, qsizetype index,
                               QWidget* fallback);

    ~FocusRing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* control, ShapeOf shape);

    // The rectangle the ring's outline and the control take, in the control's coordinates.
    QRect bounds() const;
    // The widget the ring is drawn on (see above).
    QWidget* host() const;
    // Draws on `host`, following the widgets between it and the control as they move.
    void moveTo(QWidget* host);
    void follow();
    void refresh();

    QPointer<QWidget> m_control;
    // The control's ancestors below the host.
    QList<QPointer<QWidget>> m_between;
    ShapeOf m_shape;
    // Whether the control's focus came from the keyboard.
    bool m_keyboard = false;
};

} // namespace pendril
