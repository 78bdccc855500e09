#pragma once

#include <QWidget>

namespace pendril {

// The row from "Less" to "More" that explains the heat map's five shades.
class HeatmapLegend : public QWidget {
    Q_OBJECT

public:
    explicit HeatmapLegend(QWidget* parent = nullptr);

    static constexpr double square = 10;
    static constexpr double spacing = 3;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pendril
