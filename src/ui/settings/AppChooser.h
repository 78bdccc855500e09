#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace pendril {

class AppCatalog;
class AppIdentity;

// "Choose from Applications…": the installed apps meant for menus (hidden entries left out by
// the catalog), each with its icon and name, sorted by name; several can be picked at once and
// "Add" hands them over. Nothing here starts an app.
class AppChooser : public QDialog {
    Q_OBJECT

public:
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
