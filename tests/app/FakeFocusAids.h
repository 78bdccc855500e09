#pragma once

#include "app/FocusAids.h"

#include <QStringList>

namespace pendril::test {

// Records every call the model makes on the focus and music services, in order, as
// "focusStarted", "setFocusMode on", "playMusic"...; the calendar, the guard's result and the
// current drift are whatever the test sets.
class FakeFocusAids : public FocusAids {
public:
    QStringList calls;
    std::optional<QList<AppUsage>> usage;
    std::optional<Event> event;
    bool hasAccess = true;
    std::optional<Drift> drift;
    bool holdCalendarAnswers = false;
    QList<std::function<void()>> heldCalendarAnswers;

    void focusStarted() override { calls << QStringLiteral("focusStarted"); }
    void focusPaused() override { calls << QStringLiteral("focusPaused"); }
    std::optional<QList<AppUsage>> finishFocus() override
    {
        calls << QStringLiteral("finishFocus");
        return usage;
    }
    void focusGuardSettingsChanged() override { calls << QStringLiteral("guardSettingsChanged"); }
    void snooze(double minutes) override
    {
        calls << QStringLiteral("snooze ") + QString::number(minutes);
    }
    std::optional<Drift> drifting() const override { return drift; }
    void setFocusMode(bool on) override
    {
        calls << (on ? QStringLiteral("setFocusMode on") : QStringLiteral("setFocusMode off"));
    }
    void refreshCalendar() override { calls << QStringLiteral("refreshCalendar"); }
    // Answers at once unless the test holds the answer back.
    void afterCalendarRefresh(std::function<void()> done) override
    {
        if (holdCalendarAnswers) {
            heldCalendarAnswers << std::move(done);
        } else {
            done();
        }
    }
    std::optional<Event> nextEvent() const override { return event; }
    bool calendarHasAccess() const override { return hasAccess; }
    void enableCalendar() override { calls << QStringLiteral("enableCalendar"); }
    void disableCalendar() override { calls << QStringLiteral("disableCalendar"); }
    void playMusic() override { calls << QStringLiteral("playMusic"); }
    void pauseMusic() override { calls << QStringLiteral("pauseMusic"); }
    void syncMusicSettings() override { calls << QStringLiteral("syncMusicSettings"); }
};

} // namespace pendril::test
