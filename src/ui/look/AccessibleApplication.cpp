#include "AccessibleApplication.h"

#include "AccessibleField.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QEvent>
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
        QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(application);
        if (cached != nullptr && dynamic_cast<ApplicationWithPopups*>(cached) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        }
    });
}

} // namespace pendril::AccessibleApplication
