#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <functional>
#include <optional>

namespace pendril {

// The desktop's dialogs in which the user picks a JSON document to write or to read. Both ask
// and return at once; the reply comes once the user has chosen, with the absolute path, or
// with nothing when the user cancelled. A reply may come before the call returns (fakes do),
// and never comes when the chooser is gone first. One dialog at a time: a request made while
// another one's dialog is open either is not asked and gets no reply (a dialog that holds the
// window) or closes the open one, whose reply is then nothing.
class FileChooser {
public:
    using Reply = std::function<void(const std::optional<QString>& path)>;

    virtual ~FileChooser() = default;

    // A new or existing file to write: only JSON documents listed, the name field preset to
    // `suggestedName`, ".json" added to a name without a suffix, folders may be created, and
    // the user is asked before an existing file is replaced. `acceptLabel` names the button.
    virtual void chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                                  Reply reply) = 0;

    // One existing JSON document to read. `acceptLabel` names the button.
    virtual void chooseFileToOpen(const QString& acceptLabel, Reply reply) = 0;

    // Where a chooser starts: the user's documents, else their home; never the folder the program
    // happened to start in.
    static QString startFolder()
    {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }

protected:
    FileChooser() = default;
    FileChooser(const FileChooser&) = default;
    FileChooser& operator=(const FileChooser&) = default;
};

} // namespace pendril
