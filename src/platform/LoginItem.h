#pragma once

#include <memory>
#include <stdexcept>

namespace pendril {

// A refused login-item change; what() is the text shown to the user.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's entry among the applications that start when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Both throw LoginItemError when the system refuses. Removing an entry that is already gone
    // succeeds.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    // Whether the program starts at login now; a check, never an error.
    virtual bool isRegistered() const = 0;

protected:
    LoginItem() = default;
    LoginItem(const LoginItem&) = default;
    LoginItem& operator=(const LoginItem&) = default;
};

// The login item of the running program.
std::unique_ptr<LoginItem> makeSystemLoginItem();

} // namespace pendril
