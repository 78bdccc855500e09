#pragma once

#include <QString>

#include <memory>

namespace pendril {

// The desktop's handlers for the user's files: what opens a document the program hands over.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Asks the desktop to open the existing file (or folder) at the absolute path in the
    // user's default application for it. The path travels as a file URL, never through a
    // shell. Returns whether the desktop accepted the request (not whether an application
    // opened it).
    virtual bool openFile(const QString& path) = 0;

    // Shows the file or folder at the absolute path selected in the desktop's file manager, or,
    // where no file manager answers, opens the folder that holds it. Returns at once; the path
    // travels as a file URI, never through a shell.
    virtual void reveal(const QString& path) = 0;

protected:
    Desktop() = default;
    Desktop(const Desktop&) = default;
    Desktop& operator=(const Desktop&) = default;
};

// The running desktop.
std::unique_ptr<Desktop> makeSystemDesktop();

} // namespace pendril
