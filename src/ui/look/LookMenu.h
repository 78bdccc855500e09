#pragma once

#include <QMenu>

class QAction;

namespace pendril {

// The look's menu: a menu whose actions may carry the destructive role, titled in the look's red
// as a button that destroys data is (highlighted, the title takes the highlight's colour).
class LookMenu : public QMenu {
    Q_OBJECT

public:
    explicit LookMenu(QWidget* parent = nullptr);

    // Marks `action` as one that destroys data.
    static void setDestructive(QAction* action);
    static bool isDestructive(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace pendril
