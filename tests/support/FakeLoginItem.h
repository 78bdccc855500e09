#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

namespace pendril::test {

// A login item that records what it was asked to do, or refuses like the system can.
class FakeLoginItem : public LoginItem {
public:
    // "register" and "unregister", in order; a refused call is not recorded.
    QStringList calls;
    // While set, both calls throw "The operation couldn't be completed."
    bool refuse = false;

    void registerItem() override { act(QStringLiteral("register")); }
    void unregisterItem() override { act(QStringLiteral("unregister")); }
    bool isRegistered() const override { return registered; }

    // What isRegistered() reports; register and unregister set it.
    bool registered = false;

private:
    void act(const QString& what)
    {
        if (refuse) {
            throw LoginItemError("The operation couldn't be completed.");
        }
        calls << what;
        registered = what == QLatin1String("register");
    }
};

} // namespace pendril::test
