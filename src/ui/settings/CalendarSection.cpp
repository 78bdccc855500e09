/*
 * Builds the Calendar form section and keeps its rows in step with the settings and the calendar
 * watcher. showState only toggles visibility. showCalendars rebuilds the per-calendar disclosure
 * and then calls showState, so either path ends with consistent visibility. Each calendar switch
 * writes through setCounts, which edits the ignored-id list in the settings. A change to that list
 * triggers another rebuild.
 */
#include "CalendarSection.h"

#include "FormCaption.h"
#include "FormCard.h"
#include "FormDisclosure.h"
#include "FormStepper.h"
#include "SettingsTexts.h"
#include "app/AppModel.h"
#include "focus/CalendarWatcher.h"
#include "ui/look/Fonts.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pendril {
namespace {

// The folder as the user would type it: the home folder as "~".
QString shownFolder(const QString& path)
{
    // The home prefix must be followed by a slash: "/home/me/cal" becomes "~/cal", while
    // "/home/me2/cal" is left as it is. An empty home or a home of "/" is never shortened.
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QStringLiteral("/") && path.startsWith(home + u'/')) {
        return u'~' + path.mid(home.size());
    }
    return path;
}

} // namespace

CalendarSection::CalendarSection(const WindowEnvironment& environment, QWidget* parent)
    : FormSection(QStringLiteral("Calendar"),
                  QStringLiteral("Shows your next event under the timer and sends a heads-up 2 "
                                 "minutes before it. All-day, declined and \"free\" events are "
                                 "ignored. Pendril only reads events, and they stay ") +
                      SettingsTexts::onYourComputer + QLatin1Char('.'),
                  parent)
    , m_settings(environment.model->settings())
    , m_watcher(environment.model->calendar())
{
    m_enable =
        addSwitch(QStringLiteral("Plan around my calendar"),
                  bind(m_settings, &AppSettings::calendarEnabled, &AppSettings::setCalendarEnabled,
                       &AppSettings::calendarEnabledChanged));

    auto* denied = new QLabel(QStringLiteral("Pendril doesn't have access to your calendars."));
    denied->setFont(Fonts::system(13));
    denied->setWordWrap(true);
    ThemeForeground::bind(denied, Theme::Role::secondary);
    QPushButton* privacy = makeButton(QStringLiteral("Open Privacy Settings"));
    privacy->setEnabled(false);
    privacy->setToolTip(SettingsTexts::notAvailableHere);
    m_deniedRow = addLabeled({}, {denied, privacy});
    fillFromLeadingEdge(m_deniedRow, denied);

    m_fit = addSwitch(QStringLiteral("Shorten sessions to end before events"),
                      bind(m_settings, &AppSettings::fitSessionsToCalendar,
                           &AppSettings::setFitSessionsToCalendar,
                           &AppSettings::fitSessionsToCalendarChanged));
    // Runs from 0 to 15 minutes in steps of 1, and the number is shown inside the label text.
    m_buffer = addStepper({},
                          bind(m_settings, &AppSettings::meetingBufferMinutes,
                               &AppSettings::setMeetingBufferMinutes,
                               &AppSettings::meetingBufferMinutesChanged),
                          0, 15, 1, [](qint64 minutes) {
                              return QStringLiteral("Leave %1 min before each event").arg(minutes);
                          });
    m_buffer->showTextAsLabel();
    m_noCalendars = addCaption();

    connect(&m_settings, &AppSettings::calendarEnabledChanged, this, &CalendarSection::showState);
    connect(&m_settings, &AppSettings::ignoredCalendarIDsChanged, this,
            &CalendarSection::showCalendars);
    // Without a watcher, only the settings drive the section: access counts as granted and no
    // calendars are listed.
    if (m_watcher != nullptr) {
        connect(m_watcher, &CalendarWatcher::accessDeniedChanged, this,
                &CalendarSection::showState);
        connect(m_watcher, &CalendarWatcher::calendarsChanged, this,
                &CalendarSection::showCalendars);
    }
    // Sets the initial visibility as well, because showCalendars ends in showState.
    showCalendars();
}

void CalendarSection::setCounts(const QString& calendarID, bool counts)
{
    // Edits a copy of the ignored list and writes the whole list back; turning a calendar off can
    // add a duplicate id, and turning it on removes all copies.
    QStringList ignored = m_settings.ignoredCalendarIDs();
    if (counts) {
        ignored.removeAll(calendarID);
    } else {
        ignored << calendarID;
    }
    m_settings.setIgnoredCalendarIDs(ignored);
}

void CalendarSection::showState()
{
    const bool on = m_settings.calendarEnabled();
    // Refused access only matters while the feature is on; while it is off, every row except the
    // main switch is hidden.
    const bool denied = on && m_watcher != nullptr && m_watcher->accessDenied();
    m_deniedRow->setVisible(denied);
    m_fit->parentWidget()->setVisible(on && !denied);
    m_buffer->parentWidget()->setVisible(on && !denied);
    // The note waits for a first listing (hasListed) and needs a non-empty location, because its
    // message names that folder.
    const bool noneFound = on && !denied && m_watcher != nullptr && m_watcher->hasListed() &&
                           m_watcher->calendars().isEmpty() && !m_watcher->location().isEmpty();
    // An empty message leaves the note hidden.
    m_noCalendars->setMessage(
        noneFound ? SettingsTexts::noCalendarsFound(shownFolder(m_watcher->location()))
                  : QString());
    if (m_calendars != nullptr) {
        m_calendars->setVisible(on && !denied);
    }
}

void CalendarSection::showCalendars()
{
    if (m_calendars != nullptr) {
        // Keeps the open or closed state so a rebuild does not fold the list the user had opened.
        m_expanded = m_calendars->isExpanded();
        m_calendars->hide();
        // A switch's click can lead here through ignoredCalendarIDsChanged while that switch is
        // still inside its signal. So the old disclosure is only hidden now and is deleted once
        // control returns to the event loop.
        m_calendars->deleteLater();
        m_calendars = nullptr;
    }
    // The old switches belong to the old disclosure, so they are dropped with it.
    m_switches.clear();
    const QList<CalendarWatcher::CalendarInfo> listed =
        m_watcher ? m_watcher->calendars() : QList<CalendarWatcher::CalendarInfo>();
    if (!listed.isEmpty()) {
        // The last row of the card, so adding it anew puts it back in its place.
        m_calendars = addDisclosure(QStringLiteral("Calendars"));
        m_calendars->setExpanded(m_expanded);
        const QStringList& ignored = m_settings.ignoredCalendarIDs();
        for (const CalendarWatcher::CalendarInfo& calendar : listed) {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(FormCard::horizontalPadding, 6, FormCard::horizontalPadding,
                                       6);
            auto* names = new QVBoxLayout;
            names->setSpacing(1);
            auto* title = new QLabel(row);
            PlainText::setLabel(*title, calendar.title);
            title->setFont(Fonts::system(13));
            ThemeForeground::bind(title, Theme::Role::primary);
            names->addWidget(title);
            if (!calendar.source.isEmpty()) {
                auto* source = new QLabel(row);
                PlainText::setLabel(*source, calendar.source);
                source->setFont(Fonts::caption());
                ThemeForeground::bind(source, Theme::Role::secondary);
                names->addWidget(source);
            }
            layout->addLayout(names, 1);
            auto* toggle = new MonoSwitch({}, row);
            toggle->setAccessibleName(calendar.title);
            // setChecked does not emit clicked, so setting the initial state writes nothing back
            // to the settings.
            toggle->setChecked(!ignored.contains(calendar.id));
            // The id is copied out so the lambda does not refer to the loop's element.
            const QString id = calendar.id;
            connect(toggle, &QAbstractButton::clicked, this,
                    [this, id](bool checked) { setCounts(id, checked); });
            layout->addWidget(toggle);
            m_calendars->addWidget(row);
            m_switches << toggle;
        }
    }
    // Applies visibility to the new disclosure, which is shown only while the feature is on and
    // access is granted.
    showState();
}

} // namespace pendril
