/*
 * Makes a button click on a plain Return or Enter. It does this by giving the button a named child
 * event filter. clicks uses that name to add the filter only once, and isPlain is the key test
 * shared with other code.
 */
#include "ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace pendril::ReturnKey {

namespace {

const QString name = QStringLiteral("pendrilReturnKey");

class ReturnPresses : public QObject {
public:
    explicit ReturnPresses(QAbstractButton& button)
        : QObject(&button)
        , m_button(button)
    {
        // clicks finds the filter by this name among the button's direct children, so repeated
        // calls install one filter only.
        setObjectName(name);
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_button && event->type() == QEvent::KeyPress) {
            if (isPlain(*static_cast<QKeyEvent*>(event)) && m_button.isEnabled()) {
                m_button.click();
                // The press is consumed, so nothing else handles it as well.
                return true;
            }
        }
        return false;
    }

private:
    QAbstractButton& m_button;
};

} // namespace

bool isPlain(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void clicks(QAbstractButton& button)
{
    if (button.findChild<QObject*>(name, Qt::FindDirectChildrenOnly) == nullptr) {
        new ReturnPresses(button);
    }
}

} // namespace pendril::ReturnKey
