#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pendril {

// What a widget tells assistive technologies beyond what its class says: the role it plays, a
// name and a description read when asked, states added to its own (checked, selected, opens a
// menu), a value, and whether its children are left out. Attached once, as the widget is made;
// screen readers and the tests read the same interface.
struct AccessibleTraits {
    // A value read when asked, as a spin box or a slider reports it.
    struct Value {
        std::function<double()> current{};
        double minimum = 0;
        double maximum = 0;
        double step = 1;
        // Absent: the value is read-only.
        std::function<void(double)> set{};
    };

    // NoRole keeps the class's own (for a button: a check box while checkable, else a button).
    QAccessible::Role role = QAccessible::NoRole;
    // For a widget whose role changes with its state; wins over `role`.
    std::function<QAccessible::Role()> roleNow{};
    // Empty functions keep the widget's accessible name and description.
    std::function<QString()> name{};
    std::function<QString()> description{};
    // Adjusts the states the widget reports on its own.
    std::function<void(QAccessible::State&)> state{};
    std::optional<Value> value{};
    // The text shown in the control, read as its content (a pop-up picker's chosen item, which
    // a reader says after the row's label).
    std::function<QString()> text{};
    // The widget whose text labels this one (a reader says it in place of the name).
    std::function<QWidget*()> labelledBy{};
    // A button that opens a menu or a picker: it reports the popup, and its description says so,
    // since a screen reader of today speaks no popup state of a plain button.
    bool opensMenu = false;
    // While true, the widget speaks for its children: they are left out of the tree.
    std::function<bool()> leaf{};
    // The list a pop-up picker opens in a window of its own. Qt gives the picker as that list's
    // parent; a reader that does not find the list among the parent's children takes it for a
    // dead object and says nothing as the picker opens. Reported as the last child.
    std::function<QWidget*()> popupList{};

    // Presents `widget` with these traits from now on. A button keeps its press (and toggle, while
    // checkable) action; one that opens a menu also answers "show menu".
    static void attach(QWidget& widget, AccessibleTraits traits);
};

// What changed on a widget, told to assistive technologies only when it really changed: screen
// readers speak a state or a value change of the control under the focus, while a rename alone
// is not spoken by every reader.
namespace AccessibleNotice {

// Sees every notice before the bridge does, for the tests: Qt hands events to its own update
// handler only while a platform bridge is active, and the offscreen platform has none. Returns
// the observer it replaces.
using Observer = void (*)(QAccessibleEvent* event);
Observer setObserver(Observer observer);

void checkedChanged(QWidget& widget);
void selectedChanged(QWidget& widget);
// The widget came into sight or went out of it while Qt still counts it as shown (drawn fully
// transparent): a reader keeps the showing state it read until told.
void shownChanged(QWidget& widget, bool shown);
void nameChanged(QWidget& widget);
void descriptionChanged(QWidget& widget);
void valueChanged(QWidget& widget, double value);
// The focus, told again (a reader hears of a window's activation after its focus came back).
void focusAgain(QWidget& widget);
// The widget's children came or went (a list that gained or lost a row).
void childrenChanged(QWidget& widget);
// The widget became another kind of thing (a new role) or took a new name a press gave it: from
// now on it is a new object to readers. A reader keeps the role of an object it has met, and Qt
// has no event for a new role; the renames Qt 6.4 sends carry no text a reader can speak, while
// the focus told again on a new object is read whole.
void renewed(QWidget& widget);

// Whether anything hears notices now (a screen reader, or a test's observer): work done only to
// word an announcement is skipped otherwise.
bool listening();
// Says `text` once, from `near`'s window: a change that no control under the focus states (a task
// added, a done task moving down). Made as a notification that shows, which readers speak at once.
void announce(QWidget& near, const QString& text);

} // namespace AccessibleNotice

} // namespace pendril
