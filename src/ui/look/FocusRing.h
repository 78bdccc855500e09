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
// follows the scheme. Drawn by an overlay beside the control, so a ring around a solid control
// stays visible; the control's parent must leave it 3 px of room.
//
//     FocusRing::attach(button, FocusRing::capsule);
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // The outline the ring follows, in the control's coordinates; radius < 0 makes a capsule.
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

    // Moves the focus from a control that goes away (a removed row's button) to `to`, keeping
    // the ring when the keyboard had put the focus there and no ring after a click.
    static void handOver(const QWidget* from, QWidget* to);
    // The same for a list whose row with the focus went: the focus stays in the list, on
    // `rows[index]` (the row that followed, now in its place), else on the last of `rows` (the
    // one before it), else on `fallback` (the list's add control). `rows` are the controls of
    // the rows left, in order.
    static void handOverInList(const QWidget* from, const QList<QWidget*>& rows, qsizetype index,
                               QWidget* fallback);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* control, ShapeOf shape);

    void follow();
    void refresh();

    QPointer<QWidget> m_control;
    ShapeOf m_shape;
    // Whether the control's focus came from the keyboard.
    bool m_keyboard = false;
};

} // namespace pendril
