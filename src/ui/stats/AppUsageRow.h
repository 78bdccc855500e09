#pragma once

#include "WhereFocusWentState.h"

#include <QRectF>
#include <QWidget>

namespace pendril {

class AppIdentity;

// One row of where focus went: the app's icon, its recorded name on one line, a bar in
// proportion to the largest row, the time and the distraction tag, in fixed columns so that
// the rows line up. Painted as one piece and read by assistive tools as one element.
class AppUsageRow : public QWidget {
    Q_OBJECT

public:
    // Where each part sits in a row of a given width.
    struct Columns {
        QRectF icon;
        QRectF name;
        QRectF bar;
        QRectF time;
        QRectF tag;
    };

    // `identity` must outlive the row.
    AppUsageRow(AppIdentity& identity, const AppUsageRowState& state, QWidget* parent = nullptr);

    const AppUsageRowState& state() const { return m_state; }
    void setState(const AppUsageRowState& state);

    // The name as drawn: one line, elided to its column.
    QString shownName() const;

    static Columns columns(const QSizeF& size);
    static int rowHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    AppIdentity& m_identity;
    AppUsageRowState m_state;
};

} // namespace pendril
