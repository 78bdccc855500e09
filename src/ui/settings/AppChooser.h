#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace pendril {

class AppCatalog;
class AppIdentity;

// "Choose from Applications…": the installed apps meant for menus (hidden entries left out by
// the catalog), each with its icon and name, sorted by name; several can be picked at once and
// "Add" hands them over. Nothing here starts an app. Drawn in the look's colours, on the form's
// card, with the form's buttons.
class AppChooser : public QDialog {
    Q_OBJECT

public:
    // A row's measures: its height, its inset from the card's sides, the icon's square and
    // where it stands in the row, and the room between the icon and the name.
    static constexpr int rowHeight = 34;
    static constexpr int rowInset = 6;
    static constexpr int iconSide = 24;
    static constexpr int iconLeft = 6;
    static constexpr int nameGap = 10;
    // Room between the card's top and bottom edges and the list.
    static constexpr int cardPadding = 6;

    AppChooser(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent = nullptr);

    // The ids shown, in the order shown.
    QStringList shownApps() const;
    // The picked ids in the order shown.
    QStringList chosenApps() const;
    QListWidget* list() const { return m_list; }

    // Runs the dialog modally; the picked ids, or nothing when cancelled.
    static QStringList choose(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent);

private:
    QListWidget* m_list;
};

} // namespace pendril
