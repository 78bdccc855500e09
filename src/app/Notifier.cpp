/*
 * Builds each notification's text, identifier and trigger and hands it to the notification centre,
 * which center() sets up on first use by installing a response handler and registering the drift
 * categories. Each kind of notice has one fixed identifier, and the cancel and withdraw calls
 * remove notices by that identifier. A button the user presses comes back through respond(), which
 * parses the action identifier and queues onAction on this object's thread. Trigger times are
 * seconds from the injected clock's now, never less than one second.
 */
#include "Notifier.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// Signed seconds from now to the moment, to the millisecond; negative once the moment has passed.
double secondsUntil(const QDateTime& now, const QDateTime& moment)
{
    return static_cast<double>(now.msecsTo(moment)) / 1000.0;
}

// The button's identifier is the action's raw value, so respond() can map a pressed button back to
// its action.
NotificationAction actionButton(Notifier::Action action)
{
    return {rawValue(action), title(action)};
}

} // namespace

QString rawValue(Notifier::Action action)
{
    switch (action) {
    case Notifier::Action::snooze:
        return QStringLiteral("pendril.drift.snooze");
    case Notifier::Action::hideApp:
        return QStringLiteral("pendril.drift.hide");
    }
    // Reached only for a value outside the enum; the empty string matches no button.
    return {};
}

std::optional<Notifier::Action> notifierActionFromRawValue(QStringView text)
{
    // Compares the text with each action's raw value in turn; any other identifier gives none,
    // which respond() ignores.
    for (const Notifier::Action action : {Notifier::Action::snooze, Notifier::Action::hideApp}) {
        if (text == rawValue(action)) {
            return action;
        }
    }
    return std::nullopt;
}

QString title(Notifier::Action action)
{
    switch (action) {
    case Notifier::Action::snooze:
        return QStringLiteral("Allow 5 min");
    case Notifier::Action::hideApp:
        return QStringLiteral("Hide App");
    }
    return {};
}

Notifier::Notifier(std::unique_ptr<NotificationCenter> center, Clock clock, QObject* parent)
    : QObject(parent)
    , m_center(std::move(center))
    , m_clock(std::move(clock))
{
}

QString Notifier::categoryIdentifier(DriftStyle style)
{
    switch (style) {
    case DriftStyle::nudge:
        return QStringLiteral("pendril.drift.nudge");
    case DriftStyle::hidden:
        return QStringLiteral("pendril.drift.hidden");
    case DriftStyle::site:
        return QStringLiteral("pendril.drift.site");
    }
    return {};
}

// A nudge offers both buttons, Hide App first; hidden and site drifts offer only the snooze.
QList<NotificationCategory> Notifier::categories()
{
    const NotificationAction hide = actionButton(Action::hideApp);
    const NotificationAction snooze = actionButton(Action::snooze);
    return {
        {categoryIdentifier(DriftStyle::nudge), {hide, snooze}},
        {categoryIdentifier(DriftStyle::hidden), {snooze}},
        {categoryIdentifier(DriftStyle::site), {snooze}},
    };
}

NotificationCenter* Notifier::center()
{
    // No centre: callers get null and skip their work.
    if (!m_center) {
        return nullptr;
    }
    // Runs once, on the first request or post, so the categories are registered before any drift
    // notification that names them.
    if (!m_didSetDelegate) {
        // The centre may answer from anywhere; respond() only parses and queues.
        m_center->setResponseHandler(
            [self = QPointer<Notifier>(this)](const QString&, const QString& actionIdentifier) {
                if (self) {
                    self->respond(actionIdentifier);
                }
            });
        m_center->setCategories(categories());
        m_didSetDelegate = true;
    }
    return m_center.get();
}

void Notifier::respond(const QString& actionIdentifier)
{
    const std::optional<Action> action = notifierActionFromRawValue(actionIdentifier);
    if (!action) {
        return;
    }
    // Runs after the current work of the main thread; dropped if the notifier is gone.
    QMetaObject::invokeMethod(
        this,
        [this, chosen = *action] {
            // With no handler set, the chosen action is dropped.
            if (onAction) {
                onAction(chosen);
            }
        },
        Qt::QueuedConnection);
}

void Notifier::requestAuthorization()
{
    if (NotificationCenter* c = center()) {
        c->requestAuthorization();
    }
}

void Notifier::schedule(Phase phase, const QDateTime& end)
{
    NotificationCenter* c = center();
    if (!c) {
        return;
    }
    // Removes the earlier phase end first, so at most one is pending.
    c->removePending({phaseEndIdentifier});
    const NotificationContent content =
        phase == Phase::focus
            ? NotificationContent{QStringLiteral("Focus complete"),
                                  QStringLiteral("Nice work. Time for a break."),
                                  {}}
            : NotificationContent{QStringLiteral("Break's over"),
                                  QStringLiteral("Ready for the next focus session?"),
                                  {}};
    // Floored at one second, so an end already past or under a second away still fires: an end 0.3
    // s ahead gives 1 s, one 90 s ahead gives 90 s.
    const double trigger = std::max(secondsUntil(m_clock(), end), 1.0);
    c->add({phaseEndIdentifier, content, trigger});
}

void Notifier::scheduleMeetingHeadsUp(const QString& title, const QDateTime& start, double lead)
{
    NotificationCenter* c = center();
    if (!c) {
        return;
    }
    c->removePending({meetingIdentifier});
    // The minutes shown are the smaller of the time left and the lead: a start 600 s away with a
    // lead of 300 gives round(300/60) = 5, "in 5 min"; a start 20 s away gives round(0.33) = 0.
    const double interval = secondsUntil(m_clock(), start);
    // std::round takes halves away from zero.
    const double minutes = std::round(std::min(interval, lead) / 60.0);
    // Under 30 seconds, which rounds to zero minutes, the heading says the meeting is starting
    // instead of showing "in 0 min".
    const QString heading = minutes < 1.0
                                ? title + QStringLiteral(" is starting")
                                : title + QStringLiteral(" in ") +
                                      QString::number(minutes, 'f', 0) + QStringLiteral(" min");
    // Fires `lead` seconds before the start, or after one second once that moment has passed: a
    // start 600 s away with a lead of 300 gives 300; a start 200 s away gives 1.
    const double trigger = std::max(secondsUntil(m_clock(), start) - lead, 1.0);
    c->add({meetingIdentifier,
            {heading, QStringLiteral("Time to wrap up this session."), {}},
            trigger});
}

void Notifier::notifyDrift(const QString& name, const std::optional<QString>& task,
                           DriftStyle style)
{
    NotificationCenter* c = center();
    if (!c) {
        return;
    }
    NotificationContent content;
    // A hidden drift reports that the app was hidden; a nudge or site drift asks the user back to
    // the task. The category chosen below picks the buttons.
    if (style == DriftStyle::hidden) {
        content.title = QStringLiteral("Hid ") + name;
        content.body = task ? QStringLiteral("Still focusing on ") + *task + QLatin1Char('.')
                            : QStringLiteral("Still in a focus session.");
    } else {
        content.title = task ? QStringLiteral("Back to ") + *task + QLatin1Char('?')
                             : QStringLiteral("Back to focus?");
        content.body = name + QStringLiteral(" is on your distractions list.");
    }
    content.categoryIdentifier = categoryIdentifier(style);
    // No trigger, so it shows at once, under the one drift identifier that withdrawDrift()
    // removes.
    c->add({driftIdentifier, content, std::nullopt});
}

void Notifier::notifyDataNotice(const QString& title, const QString& body)
{
    if (NotificationCenter* c = center()) {
        c->add({dataIdentifier, {title, body, {}}, std::nullopt});
    }
}

void Notifier::notifySettingsNotice(const QString& body)
{
    if (NotificationCenter* c = center()) {
        c->add({settingsIdentifier,
                {QStringLiteral("Pendril couldn't read your settings"), body, {}},
                std::nullopt});
    }
}

void Notifier::notifySaveProblem(const QString& problem, bool retrying)
{
    if (NotificationCenter* c = center()) {
        // The problem ends with the system's words, without a full stop.
        QString body = problem.endsWith(u'.') ? problem : problem + u'.';
        // The promise to keep trying is added only when the caller says it retries.
        if (retrying) {
            body += QStringLiteral(" Pendril keeps your changes and saves them as soon as it can.");
        }
        c->add({saveIdentifier,
                {QStringLiteral("Pendril couldn't save your changes"), body, {}},
                std::nullopt});
    }
}

void Notifier::notifyBackupProblem(const QString& problem)
{
    if (NotificationCenter* c = center()) {
        QString body = problem.endsWith(u'.') ? problem : problem + u'.';
        body += QStringLiteral(" Pendril tries again later.");
        c->add({backupIdentifier,
                {QStringLiteral("Pendril couldn't back up your data"), body, {}},
                std::nullopt});
    }
}

void Notifier::withdrawBackupProblem()
{
    if (NotificationCenter* c = center()) {
        // The backup notice has no trigger, so it is taken off the delivered notifications, not
        // the pending ones.
        c->removeDelivered({backupIdentifier});
    }
}

void Notifier::notifySavedAfterAll()
{
    if (NotificationCenter* c = center()) {
        // Posted under the save identifier, the same one notifySaveProblem uses.
        c->add({saveIdentifier,
                {QStringLiteral("Pendril saved your changes"),
                 QStringLiteral("What couldn't be saved before is saved now."),
                 {}},
                std::nullopt});
    }
}

void Notifier::cancelPhaseEnd()
{
    if (NotificationCenter* c = center()) {
        // Removes only a phase end not yet shown; one already delivered stays.
        c->removePending({phaseEndIdentifier});
    }
}

void Notifier::cancelMeetingHeadsUp()
{
    if (NotificationCenter* c = center()) {
        c->removePending({meetingIdentifier});
    }
}

void Notifier::withdrawDrift()
{
    if (NotificationCenter* c = center()) {
        c->removeDelivered({driftIdentifier});
    }
}

void Notifier::systemDidWake()
{
    if (NotificationCenter* c = center()) {
        // The centre rechecks its pending triggers, whose times may have passed during sleep.
        c->recheckTriggers();
    }
}

} // namespace pendril
