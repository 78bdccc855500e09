#pragma once

#include "ui/settings/Prompter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace pendril::test {

// Keeps each prompt open until the test answers it by a button's title; nothing is shown and
// no event loop runs. A prompt over a view that is gone is dropped, as a real one closes.
class FakePrompter : public Prompter {
public:
    struct Open {
        QPointer<QWidget> over;
        Prompt prompt;
        Answer answer;
    };
    QList<Open> open;
    // Every prompt ever shown, in order.
    QList<Prompt> shown;

    void ask(QWidget* over, const Prompt& prompt, Answer answer) override
    {
        open << Open{over, prompt, std::move(answer)};
        shown << prompt;
    }

    // The newest open prompt, or null.
    const Prompt* current() const { return open.isEmpty() ? nullptr : &open.last().prompt; }

    // Presses the button of the newest open prompt; false when there is none or it has no such
    // button.
    bool choose(const QString& title)
    {
        if (open.isEmpty()) {
            return false;
        }
        const Open prompt = open.takeLast();
        for (qsizetype index = 0; index < prompt.prompt.choices.size(); ++index) {
            if (prompt.prompt.choices[index].title == title) {
                if (prompt.over) {
                    prompt.answer(index);
                }
                return true;
            }
        }
        return false;
    }
};

} // namespace pendril::test
