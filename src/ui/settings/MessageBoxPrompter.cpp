#include "MessageBoxPrompter.h"

#include "FormButton.h"
#include "ui/look/FocusRing.h"
#include "ui/look/PlainText.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace pendril {

namespace {

// Draws the alert's sign anew when the scheme changes while the alert is open (the desktop's
// scheme, asked for at the start, can arrive a moment after the first alert opened): the sign is
// a picture in the colours of the scheme it was made in.
class SignFollowsScheme : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::ApplicationPaletteChange) {
            // Only the picture: setting the icon anew would lay the box out anew, without the
            // width its message was given.
            auto* box = qobject_cast<QMessageBox*>(watched);
            auto* sign =
                box ? box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")) : nullptr;
            if (sign != nullptr && box->icon() == QMessageBox::Warning) {
                const int side =
                    box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
                sign->setPixmap(box->style()
                                    ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, box)
                                    .pixmap(QSize(side, side), box->devicePixelRatio()));
            }
        }
        return false;
    }
};

} // namespace

qsizetype Prompt::dismissal() const
{
    for (qsizetype index = 0; index < choices.size(); ++index) {
        if (choices[index].role == Role::cancel) {
            return index;
        }
    }
    return choices.size() - 1;
}

void MessageBoxPrompter::ask(QWidget* over, const Prompt& prompt, Answer answer)
{
    auto* box = new QMessageBox(over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->installEventFilter(new SignFollowsScheme(box));
    box->setTextFormat(Qt::PlainText);
    box->setText(prompt.title);
    box->setInformativeText(prompt.message);
    // The informative text has no format of its own; file names and error texts in it stay text.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        // The heading stands above the message in bold, as the desktops' alerts set it.
        if (label->text() == prompt.title && !prompt.title.isEmpty()) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
    }
    QList<QPushButton*> buttons;
    for (const Prompt::Choice& choice : prompt.choices) {
        // Every desktop's button layout sorts by role; as action buttons, placed before the one
        // rejecting button, the choices keep the prompt's order everywhere.
        const QMessageBox::ButtonRole role =
            choice.role == Prompt::Role::cancel ? QMessageBox::RejectRole : QMessageBox::ActionRole;
        // The form's own buttons, as in the pane that asks: the desktop's style draws none of
        // the alert's.
        auto* button = new FormButton(PlainText::forControl(choice.title));
        button->setDestructive(choice.role == Prompt::Role::destructive);
        box->addButton(button, role);
        buttons << button;
    }
    // The desktops' alerts set their message in lines of a readable length; Qt sizes the box
    // by its heading alone and squeezes a longer message into a column of a few words. (The
    // layout is final once the texts and the icon are set.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(messageWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const qsizetype dismissal = prompt.dismissal();
    if (dismissal >= 0) {
        // Escape and Return both take the safe way out.
        box->setEscapeButton(buttons[dismissal]);
        box->setDefaultButton(buttons[dismissal]);
    }
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, dismissal, answer] {
        const qsizetype chosen = buttons.indexOf(box->clickedButton());
        if (answer) {
            answer(chosen >= 0 ? chosen : dismissal);
        }
    });
    // The alert keeps the way it was opened: its first button shows the ring when the keyboard
    // pressed the control that asks, none after a click.
    const bool byKeyboard = FocusRing::isShown(QApplication::focusWidget());
    box->open();
    for (const QPushButton* button : std::as_const(buttons)) {
        FocusRing::setKeyboardFocus(button, byKeyboard);
    }
}

} // namespace pendril
