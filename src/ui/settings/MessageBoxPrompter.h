#pragma once

#include "Prompter.h"

namespace pendril {

// Prompts as the desktop's message boxes, modal to the window of the view they are shown over
// and owned by that view.
class MessageBoxPrompter : public Prompter {
public:
    // The least width of a box, so its message reads in lines rather than a narrow column.
    static constexpr int messageWidth = 380;

    void ask(QWidget* over, const Prompt& prompt, Answer answer) override;
};

} // namespace pendril
