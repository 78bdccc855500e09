#pragma once

#include <QLineEdit>

namespace pendril {

// The form's text field: a rounded box in the card's tones with a hairline, stronger while the
// field has the focus, so it reads as a field on either scheme without the desktop style's frame;
// the look's ring around it while the keyboard put the focus there. Entered by the keyboard, it
// selects its text only once its focus has been told, so a screen reader names the field before
// anything of its text.
class FormLineEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int fieldHeight = 24;

    explicit FormLineEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pendril
