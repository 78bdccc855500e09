#pragma once

#include "DailyFocusChartLayout.h"

#include <QLocale>
#include <QWidget>

namespace pendril {

// The statistics pane's bar chart of the last days' focus minutes with the daily goal as a
// dashed rule. Its geometry is computed when the data, the size, the font or the locale
// changes, never while painting.
class DailyFocusChart : public QWidget {
    Q_OBJECT

public:
    explicit DailyFocusChart(QWidget* parent = nullptr);

    // `minutes` holds one value per day, oldest first.
    void setData(const QList<DayKey>& days, const QList<qint64>& minutes, qint64 goal);
    // What a screen reader says of the chart: the days' total, on how many the goal was met and
    // the busiest day.
    static QString summary(const QList<DayKey>& days, const QList<qint64>& minutes, qint64 goal,
                           const QLocale& locale = QLocale());

    const DailyFocusChartLayout& chartLayout() const { return m_layout; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    QList<DayKey> m_days;
    QList<qint64> m_minutes;
    qint64 m_goal = 50;
    DailyFocusChartLayout m_layout;
};

} // namespace pendril
