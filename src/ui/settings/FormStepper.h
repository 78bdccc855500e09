#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace pendril {

// The form's stepper: the value's text, then a − and a + button. It shows what it is given; a
// press (or an arrow key on the stepper) reports its direction, and the owner steps from the
// stored value (stepped()). A button is disabled while the shown value is at its end of the
// range.
class FormStepper : public QWidget {
    Q_OBJECT

public:
    FormStepper(qint64 minimum, qint64 maximum, qint64 step, std::function<QString(qint64)> text,
                QWidget* parent = nullptr);

    // Shows the value (under the caller's blocker when it comes from the model).
    void setValue(qint64 value);
    qint64 value() const { return m_value; }

    // The value a press of − or + asks for, from `value`: one step, clamped to the range.
    qint64 stepped(qint64 value, int direction) const;

    QToolButton* decrementButton() const { return m_minus; }
    QToolButton* incrementButton() const { return m_plus; }
    QLabel* valueLabel() const { return m_label; }
    // For a stepper whose text is its row's label: the text at the leading edge in the labels'
    // colour, the buttons trailing. Called once the stepper sits in its row.
    void showTextAsLabel();

protected:
    // Up and Right step up, Down and Left step down, as in a spin box.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The user pressed − (-1) or + (+1).
    void stepPressed(int direction);

private:
    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_step;
    std::function<QString(qint64)> m_text;
    qint64 m_value = 0;
    bool m_textIsLabel = false;
    QLabel* m_label;
    QToolButton* m_minus;
    QToolButton* m_plus;
};

} // namespace pendril
