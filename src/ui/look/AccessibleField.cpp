/*
 * Gives each QLineEdit outside a spin box an accessible interface built from the field itself,
 * installed as a Qt accessibility factory by install(). FieldAccessible answers the generic widget
 * questions, the text interface and the editable text interface from the live QLineEdit on every
 * call, and holds no state of its own. All text read out passes through shown(), so a field in a
 * password or no-echo mode never reports its real text. Every edit goes through editable() and
 * QLineEdit::setText. Caret geometry comes from a pixel search over cursorPositionAt in xOf.
 */
#include "AccessibleField.h"

#include <QAccessibleWidget>
#include <QLineEdit>

#include <algorithm>
#include <mutex>

namespace pendril::AccessibleField {

namespace {

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
        // Receivers of these signals are reported through QAccessibleWidget's controller
        // relations, so whatever reacts to typing or Enter counts as controlled by the field.
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

    // Value comes from shown(). If that is empty, Qt's own answer is used, and a Description still
    // empty falls back to the placeholder, so an empty field with placeholder "Search" describes
    // itself as "Search".
    QString text(QAccessible::Text kind) const override
    {
        QString result;
        if (kind == QAccessible::Value) {
            result = shown();
        }
        if (result.isEmpty()) {
            result = QAccessibleWidget::text(kind);
        }
        if (result.isEmpty() && kind == QAccessible::Description) {
            result = field()->placeholderText();
        }
        return result;
    }

    void setText(QAccessible::Text kind, const QString& text) override
    {
        // Only Value writes into the field. Name and description go to Qt's stored strings, and a
        // read-only or disabled field ignores a Value write.
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        if (editable()) {
            field()->setText(text);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        if (field()->isReadOnly()) {
            result.readOnly = true;
        } else {
            result.editable = true;
        }
        // Every echo mode but Normal counts as a password entry.
        if (field()->echoMode() != QLineEdit::Normal) {
            result.passwordEdit = true;
        }
        result.selectableText = true;
        return result;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface.
    void addSelection(int startOffset, int endOffset) override
    {
        // A QLineEdit holds one selection, so adding one replaces whatever was selected.
        setSelection(0, startOffset, endOffset);
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // A field has no attributes: one run over all of its text, wherever it is asked.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    int cursorPosition() const override { return field()->cursorPosition(); }

    QRect characterRect(int offset) const override
    {
        const int count = characterCount();
        // offset == count is allowed: it is the caret after the last character.
        if (offset < 0 || offset > count) {
            return {};
        }
        const QRect area = field()->rect();
        const int left = xOf(offset);
        // The end position has no next character, so a one-pixel box at the caret is returned. For
        // "25" and offset 1, the box spans from xOf(1) to xOf(2).
        const int right = offset < count ? xOf(offset + 1) : left + 1;
        const QRect local(std::min(left, right), area.top(), std::max(1, std::abs(right - left)),
                          area.height());
        // Qt expects screen coordinates, so the field-local box is moved by the field's global
        // origin.
        return local.translated(field()->mapToGlobal(QPoint(0, 0)));
    }

    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = field()->mapFromGlobal(point);
        // Returns -1 when the point lies outside the field.
        return field()->rect().contains(local) ? field()->cursorPositionAt(local) : -1;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
        // Any index other than 0, or no selection, reports the empty range 0..0.
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = field()->selectionEnd();
        }
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        const int start = std::clamp(startOffset, 0, int(all.size()));
        // A negative end means up to the end; otherwise end is clamped between start and the
        // length. For "abc", (1, -1) gives "bc" and (2, 1) gives an empty string.
        const int end =
            endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0) {
            field()->deselect();
        }
    }

    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0) {
            field()->setSelection(startOffset, endOffset - startOffset);
        }
    }

    int characterCount() const override { return int(shown().size()); }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The caret moves to the end first and then to the start, so QLineEdit scrolls the range
        // into view and keeps its start visible last.
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }

    // The editable text interface.
    void deleteText(int startOffset, int endOffset) override
    {
        if (editable()) {
            // Each edit rebuilds the whole text and sets it, which emits textChanged as typing
            // would. Nothing happens on a read-only or disabled field.
            field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
        }
    }

    void insertText(int offset, const QString& text) override
    {
        if (editable()) {
            field()->setText(field()->text().insert(offset, text));
        }
    }

    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (editable()) {
            field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
        }
    }

private:
    bool editable() const { return !field()->isReadOnly() && field()->isEnabled(); }

    // What the field shows: a hidden entry tells nothing of its text.
    QString shown() const
    {
        // A hidden entry is reported as the field shows it: displayText gives the mask characters,
        // and NoEcho gives nothing at all.
        switch (field()->echoMode()) {
        case QLineEdit::Normal:
            return field()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return field()->displayText();
        }
    }

    // Where the caret would stand before `offset`, in the field's own coordinates: the point
    // whose nearest caret position reaches `offset` first.
    int xOf(int offset) const
    {
        // Binary search over x in [0, width] at mid-height for the smallest x whose nearest caret
        // position is at least offset. It returns width when no pixel reaches offset.
        const int y = field()->height() / 2;
        int low = 0;
        int high = field()->width();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (field()->cursorPositionAt(QPoint(middle, y)) < offset) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }
};

QAccessibleInterface* fieldAccessible(const QString& /*className*/, QObject* object)
{
    // Any other object gets nullptr, so Qt goes on to its other factories and built-in interfaces.
    auto* field = qobject_cast<QLineEdit*>(object);
    // A spin box's own field is spoken for by the spin box.
    if (field == nullptr || field->objectName() == QLatin1String("qt_spinbox_lineedit")) {
        return nullptr;
    }
    return new FieldAccessible(field);
}

} // namespace

void install()
{
    static std::once_flag installed;
    // call_once keeps the factory from being installed twice, however often install() is called.
    std::call_once(installed, [] { QAccessible::installFactory(fieldAccessible); });
}

} // namespace pendril::AccessibleField
