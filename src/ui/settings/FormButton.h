#pragma once

#include <QPushButton>

namespace pendril {

// The form's push button: a small rounded rectangle in the primary colour's light fill with a
// hairline edge, the title in the primary colour (tertiary when disabled), or in the destructive
// red for an action that destroys data. Follows the scheme. In a dialog the default button's
// edge is stronger.
class FormButton : public QPushButton {
    Q_OBJECT

public:
    explicit FormButton(const QString& text = {}, QWidget* parent = nullptr);

    void setDestructive(bool on);
    bool isDestructive() const { return m_destructive; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
    bool m_destructive = false;
};

} // namespace pendril
