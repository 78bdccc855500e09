#pragma once

#include "Prompter.h"

namespace pendril {

// Prompts as the desktop's message boxes, modal to the window of the view they are shown over
// and owned by that view.
class MessageBoxPrompter : public Prompter {
public:
    void ask(QWidget* over, const Prompt& prompt, Answer answer) override;
};

} // namespace pendril
