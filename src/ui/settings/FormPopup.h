#pragma once

#include <QComboBox>

namespace pendril {

// The form's pop-up menu picker: the chosen item's title and a chevron on a small rounded
// rectangle like the form's buttons; the menu itself is the desktop's.
class FormPopup : public QComboBox {
    Q_OBJECT

public:
    explicit FormPopup(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pendril
