#pragma once

#include "FormBinding.h"
#include "FormPopup.h"

#include <QStringList>

namespace pendril {

// A pop-up of the user's shortcuts: "None" (the empty name), then a saved name the list does
// not hold (so the choice stays visible until the list has it again), then the listed names in
// the order given. Choosing writes the entry's name at once. Names are shown as they are (a
// pop-up reads no mnemonics).
class ShortcutPicker : public FormPopup {
    Q_OBJECT

public:
    ShortcutPicker(QString title, Binding<QString> selection, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setShortcuts(const QStringList& names);
    // The names the entries stand for, in order ("" for "None").
    QStringList entryNames() const;

private:
    void showEntries();

    QString m_title;
    Binding<QString> m_selection;
    QStringList m_shortcuts;
};

} // namespace pendril
