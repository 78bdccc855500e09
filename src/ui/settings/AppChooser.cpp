#include "AppChooser.h"

#include "AppDisplayName.h"
#include "app/AppIdentity.h"
#include "platform/AppCatalog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pendril {

AppChooser::AppChooser(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Choose from Applications"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);

    const QStringList ids = catalog != nullptr ? catalog->listedApps() : QStringList();
    for (const NamedApp& entry : appsByName(catalog, ids)) {
        // Item texts are never read as markup.
        auto* item = new QListWidgetItem(identity.icon(entry.id), entry.name, m_list);
        item->setData(Qt::UserRole, entry.id);
        item->setToolTip(entry.id);
    }

    // Buttons of our own words rather than the standard ones, which some desktops' styles give
    // old stock icons.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    add->setDefault(true);
    add->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, add,
            [this, add] { add->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(380, 460);
}

QStringList AppChooser::shownApps() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row) {
        ids << m_list->item(row)->data(Qt::UserRole).toString();
    }
    return ids;
}

QStringList AppChooser::chosenApps() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected()) {
            ids << m_list->item(row)->data(Qt::UserRole).toString();
        }
    }
    return ids;
}

QStringList AppChooser::choose(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent)
{
    AppChooser chooser(catalog, identity, parent);
    if (chooser.exec() != QDialog::Accepted) {
        return {};
    }
    return chooser.chosenApps();
}

} // namespace pendril
