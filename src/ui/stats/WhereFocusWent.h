#pragma once

#include "WhereFocusWentState.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pendril {

class AppIdentity;
class AppUsageRow;

// The statistics pane's last section: the heading with the score, one row per app or site of
// the last 14 days, and the privacy note, or the hint while nothing was recorded. Hidden, and
// taking no room, when its state says so. Shows the state it is given; the pane computes it.
class WhereFocusWent : public QWidget {
    Q_OBJECT

public:
    // `identity` must outlive the section.
    explicit WhereFocusWent(AppIdentity& identity, QWidget* parent = nullptr);

    const WhereFocusWentState& state() const { return m_state; }
    void setState(const WhereFocusWentState& state);

    QList<AppUsageRow*> rows() const { return m_rows; }
    const QLabel& score() const { return *m_score; }
    const QLabel& note() const { return *m_note; }

private:
    AppIdentity& m_identity;
    WhereFocusWentState m_state;
    QLabel* m_score;
    QVBoxLayout* m_rowLayout;
    QList<AppUsageRow*> m_rows;
    QLabel* m_note;
};

} // namespace pendril
