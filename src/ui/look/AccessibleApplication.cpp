#include "AccessibleApplication.h"

#include "AccessibleField.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include <mutex>

namespace pendril::AccessibleApplication {

namespace {

class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(windows().size()); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr ? static_cast<int>(windows().indexOf(child->object())) : -1;
    }

    QAccessibleInterface* child(int index) const override
    {
        const QObjectList list = windows();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list.at(index))
                   : nullptr;
    }

private:
    // Qt's own list (every window but the desktop and the popups), with the popups that show.
    static QObjectList windows()
    {
        QObjectList list;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            const Qt::WindowType type = window->type();
            if (type == Qt::Desktop || (type == Qt::Popup && !window->isVisible())) {
                continue;
            }
            if (QAccessibleInterface* root = window->accessibleRoot()) {
                if (root->object() != nullptr && !list.contains(root->object())) {
                    list.append(root->object());
                }
            }
        }
        return list;
    }
};

// A window stays active under the menu it opened, but Qt tells a screen reader that it was
// activated again as the menu takes the keyboard (a window losing the focus reports its active
// state, which is still on): the reader leaves the menu's item for the window's title. That
// report is kept back while a popup is open; the window's return, as the popup closes, is told.
class WindowUnderPopup : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched->isWindowType()) {
            const QWidget* popup = QApplication::activePopupWidget();
            return popup != nullptr && popup->windowHandle() != watched;
        }
        return false;
    }
};

// A text field tells a screen reader where its caret is the first time the caret moves, and
// a field never edited has it move as Tab first enters it (Qt selects the text there), just
// before the focus is told: the reader takes the caret for the focus and never says what the
// field is (of an empty one, nothing at all). The caret is placed once, as the field is made
// ready to show: not focused then, a reader passes over it.
class FieldCaretPlaced : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* field = qobject_cast<QLineEdit*>(watched)) {
                field->setCursorPosition(field->cursorPosition());
            }
        }
        return false;
    }
};

// What Qt's update handler, a plain function, needs while a field that loses the focus deselects
// its text: that field, and where every other event goes on to. Set only for that moment.
struct Unheard {
    const QObject* field = nullptr;
    QAccessible::UpdateHandler next = nullptr;
};

Unheard& unheard()
{
    static Unheard current;
    return current;
}

void passOnAllButTheSelection(QAccessibleEvent* event)
{
    const Unheard now = unheard();
    if (event->type() == QAccessible::TextSelectionChanged && event->object() == now.field) {
        return;
    }
    if (now.next != nullptr) {
        now.next(event);
        return;
    }
    // Qt's own way on to the bridge is taken with no handler in the way.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnAllButTheSelection);
}

// While it lives, nothing of `field`'s selection reaches assistive technologies.
class UnheardSelection {
public:
    explicit UnheardSelection(const QLineEdit& field)
        : m_outer(unheard())
    {
        unheard() = {&field, QAccessible::installUpdateHandler(passOnAllButTheSelection)};
    }
    ~UnheardSelection()
    {
        QAccessible::installUpdateHandler(unheard().next);
        unheard() = m_outer;
    }
    UnheardSelection(const UnheardSelection&) = delete;
    UnheardSelection& operator=(const UnheardSelection&) = delete;

private:
    Unheard m_outer;
};

// Qt deselects a field's text as the focus leaves it (for any reason but a window's or a popup's)
// and tells that to a screen reader like any change of selection: Orca says "Text unselected."
// between the field and the next control. The reader is no longer in that field and asks it for
// its selection again when the focus comes back, so the deselection is made here, as the
// focus-out reaches the field, and not told.
class FieldLeftQuietly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field != nullptr && field->hasSelectedText() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            const UnheardSelection quiet(*field);
            field->deselect();
        }
        return false;
    }
};

QAccessibleInterface* applicationAccessible(const QString& /*className*/, QObject* object)
{
    if (object != nullptr && object == QCoreApplication::instance()) {
        return new ApplicationWithPopups;
    }
    return nullptr;
}

} // namespace

void install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        QAccessible::installFactory(applicationAccessible);
        AccessibleField::install();
        QObject* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        application->installEventFilter(new WindowUnderPopup(application));
        application->installEventFilter(new FieldCaretPlaced(application));
        application->installEventFilter(new FieldLeftQuietly(application));
        QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(application);
        if (cached != nullptr && dynamic_cast<ApplicationWithPopups*>(cached) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        }
    });
}

} // namespace pendril::AccessibleApplication
