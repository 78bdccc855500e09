/*
 * Fills the pop-up with "None", then a saved name missing from the list, then the listed names,
 * and keeps the shown entry in step with the bound selection. Picking an entry writes its data to
 * the binding and rebuilds the list. A change from the binding or a new list of names also
 * rebuilds it.
 */
#include "ShortcutPicker.h"

#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"

#include <QSignalBlocker>

namespace pendril {

ShortcutPicker::ShortcutPicker(QString title, Binding<QString> selection, QWidget* parent)
    : FormPopup(parent)
    , m_title(std::move(title))
    , m_selection(std::move(selection))
{
    setAccessibleName(m_title);
    setFont(Fonts::system(13));
    // QComboBox emits activated only for a user's choice, so this write-back does not fire from
    // the rebuilds that set the index in code.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_selection.set(itemData(index).toString());
        showEntries();
    });
    m_selection.follow(this, [this] { showEntries(); });
    showEntries();
}

void ShortcutPicker::setShortcuts(const QStringList& names)
{
    m_shortcuts = names;
    showEntries();
}

QStringList ShortcutPicker::entryNames() const
{
    QStringList names;
    for (int index = 0; index < count(); ++index) {
        names << itemData(index).toString();
    }
    return names;
}

void ShortcutPicker::showEntries()
{
    // Signals stay blocked while the items are cleared and added again, so listeners see no
    // passing index changes.
    const QSignalBlocker blocker(this);
    clear();
    addItem(QStringLiteral("None"), QString());
    const QString chosen = m_selection.get();
    if (!chosen.isEmpty() && !m_shortcuts.contains(chosen)) {
        addItem(PlainText::oneLine(chosen), chosen);
    }
    for (const QString& name : m_shortcuts) {
        addItem(PlainText::oneLine(name), name);
    }
    // findData returns -1 when no entry holds the chosen name, and max turns that into index 0,
    // the "None" entry.
    setCurrentIndex(std::max(0, findData(chosen)));
}

} // namespace pendril
