#pragma once

#include <QSlider>

namespace pendril {

// The form's horizontal slider: a thin rounded track filled in the accent up to a round knob.
class FormSlider : public QSlider {
    Q_OBJECT

public:
    explicit FormSlider(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The knob jumps to a press and follows the pointer, by the geometry painted here.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(qreal x) const;
};

} // namespace pendril
