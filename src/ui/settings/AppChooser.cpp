/*
 * Shows a modal list of the catalog's apps, sorted by shown name, and returns the ids of the rows
 * picked. Each row keeps its app id under Qt::UserRole. The delegate reads that id to paint the
 * icon, and shownApps and chosenApps read it to report rows. The Add button is enabled only while
 * at least one row is selected. choose() builds the dialog, runs it and reads the selection before
 * the dialog is destroyed.
 */
#include "AppChooser.h"

#include "AppDisplayName.h"
#include "FormButton.h"
#include "FormCard.h"
#include "app/AppIdentity.h"
#include "platform/AppCatalog.h"
#include "ui/look/AppIconView.h"
#include "ui/look/FocusRing.h"
#include "ui/look/SlimScrollBar.h"
#include "ui/look/Theme.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace pendril {

namespace {

// A row of the list: the app's icon in a square of its own, so that every name starts at one
// place whatever shape the icon has, the name in the primary level, and a picked row on the
// look's rounded highlight. Drawn from the look's colours, so it follows the scheme.
class AppRowDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the identity, so the identity must outlive the list that owns this
    // delegate.
    AppRowDelegate(AppIdentity& identity, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_identity(identity)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        // Keeps the style's width but fixes every row at rowHeight (34), in line with the list's
        // uniform item sizes.
        return {base.width(), AppChooser::rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const ColorScheme scheme = Theme::scheme();
        const bool picked = option.state.testFlag(QStyle::State_Selected);
        // Insets the row 6 px at the sides and 1 px at top and bottom, so the rounded highlight
        // stays off the card's edges and two picked rows never touch.
        const QRect row = option.rect.adjusted(AppChooser::rowInset, 1, -AppChooser::rowInset, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (picked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::color(Theme::Role::solidPrimary, scheme));
            painter->drawRoundedRect(QRectF(row), 6, 6);
        }
        // Centres the icon square vertically: with the 34 px row reduced to 32, a 24 px icon
        // starts (32 - 24) / 2 = 4 px below the row's top.
        const QRectF icon(row.left() + AppChooser::iconLeft,
                          row.top() + (row.height() - AppChooser::iconSide) / 2.0,
                          AppChooser::iconSide, AppChooser::iconSide);
        // The icon is painted from the id in Qt::UserRole, not from the item's own QIcon.
        AppIconView::paint(*painter, icon, m_identity, index.data(Qt::UserRole).toString(), scheme);
        // The name starts nameGap after the icon, and the width also subtracts a second nameGap,
        // which leaves the same gap before the row's right edge.
        const QRect text(int(icon.right()) + AppChooser::nameGap, row.top(),
                         row.right() - int(icon.right()) - 2 * AppChooser::nameGap, row.height());
        painter->setFont(option.font);
        painter->setPen(
            Theme::color(picked ? Theme::Role::onSolidPrimary : Theme::Role::primary, scheme));
        // Names are drawn as text, never read as markup.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, text.width()));
        // Undoes the brush, pen, font and antialiasing set above, so the next row starts from the
        // list's painter state.
        painter->restore();
    }

private:
    AppIdentity& m_identity;
};

} // namespace

AppChooser::AppChooser(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Choose from Applications"));
    // Extended selection lets Shift and Ctrl pick several rows, which is why the results below are
    // lists.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(iconSide, iconSide));
    m_list->setUniformItemSizes(true);
    // The delegate is parented to the list and is deleted with it.
    m_list->setItemDelegate(new AppRowDelegate(identity, m_list));
    // The list stands on the form's card, which shows through it.
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    SlimScrollBar::apply(*m_list);
    // The ring reaches cardPadding above and below the list, so it outlines the whole card with
    // the card's corner radius.
    FocusRing::attach(m_list, [](const QWidget& list) {
        return FocusRing::Shape{QRectF(list.rect()).adjusted(0, -cardPadding, 0, cardPadding),
                                qreal(FormCard::cornerRadius)};
    });

    // A null catalog gives an empty list; the dialog still opens, and Add stays disabled.
    const QStringList ids = catalog != nullptr ? catalog->listedApps() : QStringList();
    for (const NamedApp& entry : appsByName(catalog, ids)) {
        // Item texts are never read as markup.
        auto* item = new QListWidgetItem(identity.icon(entry.id), entry.name, m_list);
        item->setData(Qt::UserRole, entry.id);
        item->setToolTip(entry.id);
    }

    // The form's own buttons rather than the standard ones, which some desktops' styles draw
    // in their own colours and give old stock icons.
    auto* buttons = new QDialogButtonBox(this);
    auto* add = new FormButton(QStringLiteral("Add"));
    buttons->addButton(add, QDialogButtonBox::AcceptRole);
    buttons->addButton(new FormButton(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    add->setDefault(true);
    // Add starts disabled because nothing is selected yet, and the lambda keeps it in step with
    // the selection.
    add->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, add,
            [this, add] { add->setEnabled(!m_list->selectedItems().isEmpty()); });
    // Activating a row accepts at once with whatever is selected at that moment.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* card = new FormCard(this);
    // No side margins, so rows reach the card's sides; vertical padding matches the focus ring's
    // reach.
    card->layout()->setContentsMargins(0, cardPadding, 0, cardPadding);
    card->addRow(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(card);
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
        // Walks the rows in display order, so the picks come back in shown order rather than in
        // the order they were clicked.
        if (m_list->item(row)->isSelected()) {
            ids << m_list->item(row)->data(Qt::UserRole).toString();
        }
    }
    return ids;
}

QStringList AppChooser::choose(const AppCatalog* catalog, AppIdentity& identity, QWidget* parent)
{
    // A stack dialog: the selection is read before it is destroyed on return.
    AppChooser chooser(catalog, identity, parent);
    if (chooser.exec() != QDialog::Accepted) {
        return {};
    }
    return chooser.chosenApps();
}

} // namespace pendril
