#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace pendril {

// A confirmation or an alert: a title, a message (both shown as plain text) and the buttons in
// the order given.
struct Prompt {
    enum class Role { normal, destructive, cancel };

    struct Choice {
        QString title;
        Role role = Role::normal;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    QString title;
    QString message;
    QList<Choice> choices;

    // The choice that closing the prompt without a button (Escape, the close box) stands for:
    // the cancel choice, else the last.
    qsizetype dismissal() const;

    friend bool operator==(const Prompt&, const Prompt&) = default;
};

// Shows prompts over a view and reports the button the user chose. Nothing waits: ask() returns
// at once and the answer comes later, by index into the prompt's choices. A prompt belongs to
// the view it is shown over: when the view goes first, the prompt closes without an answer.
class Prompter {
public:
    using Answer = std::function<void(qsizetype choice)>;

    virtual ~Prompter() = default;

    virtual void ask(QWidget* over, const Prompt& prompt, Answer answer) = 0;

protected:
    Prompter() = default;
    Prompter(const Prompter&) = default;
    Prompter& operator=(const Prompter&) = default;
};

} // namespace pendril
