#pragma once

#include <QWidget>

namespace pendril {

// A task's completed sessions against its estimate: one small dot per estimated session, filled
// from the left for those done. An estimate from an imported backup can be any size, so the row
// draws no more dots than fit its room (and never more than maxDots); the tooltip keeps the true
// numbers.
class SessionDots : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 5;
    static constexpr int spacing = 3;
    static constexpr qint64 maxDots = 16;

    // "2 of 4 sessions", "0 of 1 session".
    static QString tooltipFor(qint64 done, qint64 total);
    // How many dots a row of `width` pixels holds (at most maxDots).
    static qint64 dotsFitting(int width);
    // The width the dots of `total` sessions ask for (at most maxDots of them).
    static int preferredWidth(qint64 total);
    // Opacity of dot `index` (from 0 at the left): 0.8 when done, 0.18 otherwise.
    static qreal dotOpacity(qint64 index, qint64 done);

    explicit SessionDots(QWidget* parent = nullptr);

    // A negative total counts as 0.
    void setValues(qint64 done, qint64 total);
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // How many dots are drawn at the present width.
    qint64 shownDots() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace pendril
