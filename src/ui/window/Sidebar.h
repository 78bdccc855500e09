#pragma once

#include "app/Pane.h"

#include <QWidget>

#include <map>

class QButtonGroup;

namespace pendril {

class SidebarRow;

// The main window's list of panes: Statistics at the top, a divider, the five settings panes,
// and What's New alone at the bottom. It shows the selection it is given and reports the
// user's picks; the owner stores them.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 190;

    explicit Sidebar(QWidget* parent = nullptr);

    void setSelection(Pane pane);
    Pane selection() const { return m_selection; }
    SidebarRow* row(Pane pane) const { return m_rows.at(pane); }

signals:
    // The user clicked a row (also the selected one).
    void picked(pendril::Pane pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(Pane pane);

    QButtonGroup* m_group;
    std::map<Pane, SidebarRow*> m_rows;
    Pane m_selection = Pane::statistics;
    SidebarRow* m_lastSelected = nullptr;
};

} // namespace pendril
