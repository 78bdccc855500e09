#pragma once

#include <QAbstractButton>

namespace pendril {

// A small square button that shows only a symbol, drawn by IconButtonStyle. The whole square
// takes clicks; hovering is tracked from the pointer entering and leaving, with nothing animated.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit IconButton(const QString& symbol = {}, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_hovering = false;
};

} // namespace pendril
