#pragma once

#include "app/Pane.h"

#include <QAbstractButton>

namespace pendril {

// One row of the main window's sidebar: the pane's symbol in an 18 px column and its title, on
// a rounded fill that marks the selected row (and, lighter, the hovered one). The whole rounded
// rectangle takes clicks. Checkable, so assistive technologies see which row is selected.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 30;

    explicit SidebarRow(Pane pane, QWidget* parent = nullptr);

    Pane pane() const { return m_pane; }
    bool isHovering() const { return m_hovering; }

    // The fill's opacity of the primary colour: 0.09 selected, 0.045 hovered, else none.
    static qreal fillOpacity(bool selected, bool hovering);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    Pane m_pane;
    bool m_hovering = false;
};

} // namespace pendril
