#pragma once

#include <QLabel>

namespace pendril {

// A caption in a form: the caption font, the secondary colour, wrapped, plain text, hidden while
// it has no text.
class FormCaption : public QLabel {
    Q_OBJECT

public:
    explicit FormCaption(const QString& text = {}, QWidget* parent = nullptr);

    // Shows `text` as a caption shows outside text: its first line, cut to 300 characters and
    // wrapping within the caption (PlainText::forCaption); empty hides the caption.
    void setMessage(const QString& text);
};

} // namespace pendril
