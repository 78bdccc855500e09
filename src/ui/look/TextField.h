#pragma once

#include <QLineEdit>

namespace pendril {

// A bare text field of the program's own kind. Qt's accessibility answers for a plain QLineEdit
// itself, and its answer cuts the last character off the text a screen reader speaks; a field
// of a class of ours is spoken for by our interface, which reads it whole.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
};

} // namespace pendril
