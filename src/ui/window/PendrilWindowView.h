#pragma once

#include "WindowEnvironment.h"
#include "app/Pane.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace pendril {

class Sidebar;

// The main window's content: the 190 px sidebar, a divider and the selected pane's view, side
// by side (a plain row: the sidebar can be neither resized nor hidden). The selection is the
// model's window pane: the sidebar writes it, and each change destroys the detail view and
// builds the new pane's; the title follows.
class PendrilWindowView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize{820, 560};
    static constexpr QSize idealContentSize{900, 660};

    explicit PendrilWindowView(WindowEnvironment environment, QWidget* parent = nullptr);

    // The selected pane's title, also the window's.
    QString title() const;
    Sidebar* sidebar() const { return m_sidebar; }
    // The selected pane's view.
    QWidget* detail() const { return m_detail; }

    QSize sizeHint() const override { return idealContentSize; }
    QSize minimumSizeHint() const override { return minimumContentSize; }

signals:
    void titleChanged(const QString& title);

private:
    void showPane();

    WindowEnvironment m_environment;
    Sidebar* m_sidebar;
    QWidget* m_detailArea;
    QVBoxLayout* m_detailLayout;
    QPointer<QWidget> m_detail;
};

} // namespace pendril
