/*
 * Lets code attach AccessibleTraits to any widget and have Qt present it through TraitsAccessible,
 * and sends the AccessibleNotice events. attach() stores the traits in a hidden TraitsHolder child
 * of the widget and, on its first call, installs a factory that makes a TraitsAccessible for every
 * widget with such a holder. TraitsAccessible looks the traits up again on each question and calls
 * their functions then, so answers follow the widget's current state, falling back to
 * QAccessibleWidget where a trait is absent. Every notice goes through send(), which shows it to
 * an optional test observer and hands it to Qt only while accessibility is active. announce()
 * speaks through an Announcement widget kept per window.
 */
#include "AccessibleTraits.h"

#include <QAbstractButton>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <utility>

namespace pendril {

namespace {

// Holds a widget's traits as its child, so they live and die with it.
class TraitsHolder : public QObject {
public:
    // Parented to the widget, so Qt deletes the holder, and the traits' captured functions with
    // it, when the widget goes.
    TraitsHolder(QWidget& widget, AccessibleTraits traits)
        : QObject(&widget)
        , traits(std::move(traits))
    {
    }

    AccessibleTraits traits;
};

const TraitsHolder* holderOf(const QObject* object)
{
    if (object == nullptr) {
        return nullptr;
    }
    // Linear scan of direct children that returns the first holder; attach() keeps one holder per
    // widget by replacing the traits of an existing one.
    for (const QObject* child : object->children()) {
        if (const auto* holder = dynamic_cast<const TraitsHolder*>(child)) {
            return holder;
        }
    }
    return nullptr;
}

QString withoutMnemonic(QString text)
{
    // "&&" shows one '&'; a single '&' marks a mnemonic and is not read.
    QString result;
    result.reserve(text.size());
    // "Save && &Quit" gives "Save & Quit": at the first '&' of "&&" the index skips to the second
    // one, which is kept, and "&Q" keeps only "Q". A '&' at the very end has no next character and
    // stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result.append(text.at(i));
    }
    return result;
}

class TraitsAccessible : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public QAccessibleTextInterface {
public:
    explicit TraitsAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    const AccessibleTraits* traits() const
    {
        const TraitsHolder* holder = holderOf(object());
        return holder != nullptr ? &holder->traits : nullptr;
    }

    // nullptr for a widget that is not a button, which switches off all the button handling below.
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }

    bool isLeaf() const
    {
        // A widget without a leaf function is never a leaf.
        const AccessibleTraits* own = traits();
        return own != nullptr && own->leaf && own->leaf();
    }

    QAccessible::Role role() const override
    {
        // Order of choice: roleNow, then a set role, then a checkable button as a check box and
        // any other button as a button, else Client.
        const AccessibleTraits* own = traits();
        if (own != nullptr && own->roleNow) {
            return own->roleNow();
        }
        if (own != nullptr && own->role != QAccessible::NoRole) {
            return own->role;
        }
        if (const QAbstractButton* control = button()) {
            return control->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
        }
        return QAccessible::Client;
    }

    QString text(QAccessible::Text kind) const override
    {
        const AccessibleTraits* own = traits();
        if (kind == QAccessible::Name) {
            if (own != nullptr && own->name) {
                return own->name();
            }
            // A button is named by its text without mnemonic markers only when no accessible name
            // was set on the widget; otherwise the name falls through to Qt's.
            if (widget()->accessibleName().isEmpty() && button() != nullptr) {
                return withoutMnemonic(button()->text());
            }
        }
        if (kind == QAccessible::Description && own != nullptr) {
            // A description function replaces Qt's. With opensMenu the hint is appended, so "Saves
            // the file" becomes "Saves the file. Opens a menu", and an empty description becomes
            // just "Opens a menu".
            const QString described =
                own->description ? own->description() : QAccessibleWidget::text(kind);
            if (!own->opensMenu) {
                return described;
            }
            const QString opens = QStringLiteral("Opens a menu");
            return described.isEmpty() ? opens : described + QStringLiteral(". ") + opens;
        }
        if (kind == QAccessible::Value && own != nullptr && own->value) {
            // The value is formatted by QString::number, so 2.5 reads as "2.5" and 3.0 as "3".
            return QString::number(own->value->current());
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        if (const QAbstractButton* control = button()) {
            // Button-derived flags are set first and the traits' state function runs last, so it
            // can override them and hasPopup.
            result.pressed = control->isDown();
            if (control->isCheckable()) {
                result.checkable = true;
                result.checked = control->isChecked();
            }
        }
        const AccessibleTraits* own = traits();
        if (own != nullptr && own->opensMenu) {
            result.hasPopup = true;
        }
        if (own != nullptr && own->state) {
            own->state(result);
        }
        return result;
    }

    QWidget* popupList() const
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->popupList ? own->popupList() : nullptr;
    }

    int childCount() const override
    {
        if (isLeaf()) {
            return 0;
        }
        // The popup list, while it exists, is an extra child after Qt's own. With 3 widget
        // children it is index 3 and the count is 4, and child() and indexOfChild() use the same
        // index.
        return QAccessibleWidget::childCount() + (popupList() != nullptr ? 1 : 0);
    }

    QAccessibleInterface* child(int index) const override
    {
        if (isLeaf()) {
            return nullptr;
        }
        QWidget* list = popupList();
        if (list != nullptr && index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(list);
        }
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (isLeaf()) {
            return -1;
        }
        const QWidget* list = popupList();
        // Matched by the underlying object rather than by interface pointer.
        if (list != nullptr && child != nullptr && child->object() == list) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto result = QAccessibleWidget::relations(match);
        const AccessibleTraits* own = traits();
        // The label is added only when the caller asked for Label relations, after the relations
        // Qt already reports.
        if ((match & QAccessible::Label) && own != nullptr && own->labelledBy) {
            if (QWidget* label = own->labelledBy()) {
                if (QAccessibleInterface* labelInterface =
                        QAccessible::queryAccessibleInterface(label)) {
                    result.append({labelInterface, QAccessible::Label});
                }
            }
        }
        return result;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Button actions come in the order press, toggle, show menu. Toggle and show menu follow
        // the current state, so they come and go with checkable and opensMenu.
        if (button() != nullptr) {
            names << pressAction();
            const QAccessible::State now = state();
            if (now.checkable) {
                names << toggleAction();
            }
            if (now.hasPopup) {
                names << showMenuAction();
            }
        }
        return names;
    }

    void doAction(const QString& action) override
    {
        QAbstractButton* control = button();
        // All three actions click the button, and only an enabled one; any other action goes to
        // Qt's handling.
        if (control != nullptr && control->isEnabled() &&
            (action == pressAction() || action == toggleAction() || action == showMenuAction())) {
            control->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        const AccessibleTraits* own = traits();
        // Value and text interfaces are offered only when the traits supply them, so a reader
        // never finds an interface with nothing behind it.
        if (type == QAccessible::ValueInterface && own != nullptr && own->value) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface && own != nullptr && own->text) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->value ? QVariant(own->value->current()) : QVariant();
    }

    void setCurrentValue(const QVariant& value) override
    {
        const AccessibleTraits* own = traits();
        // A write is dropped when there is no setter or the widget is disabled; the variant is
        // read as a double.
        if (own != nullptr && own->value && own->value->set && widget()->isEnabled()) {
            own->value->set(value.toDouble());
        }
    }

    QVariant maximumValue() const override
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->value ? QVariant(own->value->maximum) : QVariant();
    }

    QVariant minimumValue() const override
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->value ? QVariant(own->value->minimum) : QVariant();
    }

    QVariant minimumStepSize() const override
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->value ? QVariant(own->value->step) : QVariant();
    }

    // Read-only text: what the control shows, no caret and no selection.
    QString shownText() const
    {
        const AccessibleTraits* own = traits();
        return own != nullptr && own->text ? own->text() : QString();
    }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets are clamped as in a line edit: a negative end means up to the end, so with shown
        // text "Red", (1, -1) gives "ed". Without a text function the text is empty.
        const QString shown = shownText();
        const int start = std::clamp(startOffset, 0, int(shown.size()));
        const int end =
            endOffset < 0 ? int(shown.size()) : std::clamp(endOffset, start, int(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }
};

QAccessibleInterface* traitsAccessible(const QString& /*className*/, QObject* object)
{
    // Asked with the most derived class first, so traits win over what the class would give.
    if (holderOf(object) != nullptr && object->isWidgetType()) {
        // Any widget without a holder gets nullptr, leaving it to Qt's other factories.
        return new TraitsAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

AccessibleNotice::Observer& observer()
{
    // Function-local static shared by setObserver(), send() and listening(); null means no
    // observer.
    static AccessibleNotice::Observer current = nullptr;
    return current;
}

void send(QAccessibleEvent& event)
{
    if (observer() != nullptr) {
        // The observer sees the event first, even with no screen reader running, so tests can
        // check notices on the offscreen platform.
        observer()(&event);
    }
    // Without a screen reader nothing listens: no interface is made for nothing.
    if (QAccessible::isActive()) {
        QAccessible::updateAccessibility(&event);
    }
}

// A window's voice for announcements: never drawn, a notification named by what it says last.
class Announcement : public QWidget {
public:
    explicit Announcement(QWidget& window)
        : QWidget(&window)
    {
        setObjectName(QStringLiteral("announcement"));
        // Never takes focus, so Tab skips it, and stays hidden, so it is never drawn.
        setFocusPolicy(Qt::NoFocus);
        hide();
        // The name reads m_text at the moment a reader asks, so it gives whatever say() stored
        // last.
        AccessibleTraits::attach(
            *this, {.role = QAccessible::Notification, .name = [this] { return m_text; }});
    }

    void say(const QString& text) { m_text = text; }

private:
    QString m_text;
};

} // namespace

void AccessibleTraits::attach(QWidget& widget, AccessibleTraits traits)
{
    // The factory is installed on the first attach, once for the whole program.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(traitsAccessible); });
    // A second attach replaces the traits in place; the interface needs no renewal, since it reads
    // the traits anew on each question.
    if (auto* holder = const_cast<TraitsHolder*>(holderOf(&widget))) {
        holder->traits = std::move(traits);
        return;
    }
    new TraitsHolder(widget, std::move(traits));
    // An event sent while the widget was made (a name set) may already have cached the class's
    // own interface: it goes, so the next question makes ours.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(&widget);
    if (cached != nullptr && dynamic_cast<TraitsAccessible*>(cached) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}

namespace AccessibleNotice {

Observer setObserver(Observer next)
{
    // Returns the previous observer so a test can put it back.
    return std::exchange(observer(), next);
}

void checkedChanged(QWidget& widget)
{
    // The State here marks which flags changed, not their values: only checked is flagged.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(&widget, changed);
    send(event);
}

void shownChanged(QWidget& widget, bool shown)
{
    QAccessibleEvent event(&widget, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    send(event);
}

void selectedChanged(QWidget& widget)
{
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(&widget, changed);
    send(event);
    // A Selection event follows the state change, for readers that listen to either.
    QAccessibleEvent selection(&widget, QAccessible::Selection);
    send(selection);
}

void nameChanged(QWidget& widget)
{
    QAccessibleEvent event(&widget, QAccessible::NameChanged);
    send(event);
}

void descriptionChanged(QWidget& widget)
{
    QAccessibleEvent event(&widget, QAccessible::DescriptionChanged);
    send(event);
}

void valueChanged(QWidget& widget, double value)
{
    QAccessibleValueChangeEvent event(&widget, value);
    send(event);
}

void focusAgain(QWidget& widget)
{
    // Nothing is sent for a widget without the focus, which would tell a reader of a focus that is
    // elsewhere.
    if (widget.hasFocus()) {
        QAccessibleEvent event(&widget, QAccessible::Focus);
        send(event);
    }
}

void childrenChanged(QWidget& widget)
{
    QAccessibleEvent event(&widget, QAccessible::ObjectReorder);
    send(event);
}

void renewed(QWidget& widget)
{
    // With nothing listening no interface is dropped.
    if (!listening()) {
        return;
    }
    // The next question makes a new interface, with a new identity on the accessibility bus.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(&widget)) {
        // Deleting the cached interface retires its unique id; the next query builds a fresh one,
        // which readers meet as a new object with the current role and name.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}

bool listening()
{
    return observer() != nullptr || QAccessible::isActive();
}

void announce(QWidget& near, const QString& text)
{
    // Empty text or no listener: nothing is made and nothing sent.
    if (!listening() || text.isEmpty()) {
        return;
    }
    // Each window has its own Announcement, found among the window's direct children. The first
    // announce in a window makes it, and later ones reuse it.
    QWidget* window = near.window();
    Announcement* voice = nullptr;
    for (QObject* child : window->children()) {
        if (auto* found = dynamic_cast<Announcement*>(child)) {
            voice = found;
        }
    }
    if (voice == nullptr) {
        voice = new Announcement(*window);
    }
    // The text is stored before the show event, so a reader that reads the object on ObjectShow
    // gets the new text.
    voice->say(text);
    // Shown as far as a reader knows; drawn, it would take room in the window.
    QAccessibleEvent shown(voice, QAccessible::ObjectShow);
    send(shown);
}

} // namespace AccessibleNotice

} // namespace pendril
