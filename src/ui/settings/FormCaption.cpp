#include "FormCaption.h"

#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

namespace pendril {

FormCaption::FormCaption(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Fonts::caption());
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    ThemeForeground::bind(this, Theme::Role::secondary);
    setMessage(text);
}

void FormCaption::setMessage(const QString& text)
{
    // An error message from outside may run to megabytes, which a label would take seconds to
    // lay out: the caption shows its first line, cut.
    setText(PlainText::forCaption(text));
    setVisible(!text.isEmpty());
    // Its text is selected with the pointer and copied with the keys; with none it takes no
    // focus, and is no nameless stop to a screen reader.
    setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::ClickFocus);
}

} // namespace pendril
