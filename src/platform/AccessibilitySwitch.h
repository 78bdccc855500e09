#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pendril {

// The desktop's switch for its accessibility support, through which the browsers tell which page
// they show. Main thread only.
class AccessibilitySwitch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False until the desktop has said it is on.
    virtual bool isOn() const = 0;
    // Asks the desktop to switch it on for the whole session; `done` gets none, or the desktop's
    // error text, later on the main thread.
    virtual void switchOn(std::function<void(const std::optional<QString>& error)> done) = 0;

signals:
    void changed();
};

} // namespace pendril
