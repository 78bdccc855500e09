#pragma once

#include "shell/instance/LockOwner.h"
#include "shell/instance/SingleInstance.h"
#include "ui/settings/Prompter.h"

#include <QObject>
#include <QString>

namespace pendril {

// What a launch tells the user when something stands in the way before Pendril runs: so that a
// launch never ends without a word where the user looks, and the user decides where a guess
// could cost data. The texts are one table here; ask() shows one in the program's look, over
// no window, and waits for the answer.
class LaunchNotices : public QObject {
    Q_OBJECT

public:
    // The choices of the prompts that offer more than leaving; the last choice always leaves.
    static constexpr qsizetype startChoice = 0;

    // `prompter` must outlive this object.
    explicit LaunchNotices(Prompter& prompter, QObject* parent = nullptr);

    // The running Pendril holds the lock but can't be asked to open: stopped, stuck, or on
    // another machine that shares `dataFolder`.
    static Prompt holderNotAnswering(const SingleInstance::Holder& holder,
                                     const QString& dataFolder);
    // The data folder's lock names Pendril on another machine that never let it go: start
    // anyway, or leave.
    static Prompt foreignLock(const LockOwner& owner, const QString& dataFolder);
    // No lock could be had anywhere: Pendril won't start.
    static Prompt noLock(const QString& failure);
    // The data folder's lock couldn't be had: start without saving, or leave.
    static Prompt withoutDataLock(const QString& problem);

    // Shows the prompt and waits for the user's choice, running the event loop meanwhile.
    qsizetype ask(const Prompt& prompt);
    // Brings the prompt being asked to the front: another launch asked for Pendril meanwhile.
    void raise();

private:
    Prompter& m_prompter;
};

} // namespace pendril
