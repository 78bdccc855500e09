/*
 * Builds the Focus settings pane from five sections: the focus guard's mode and grace delay, the
 * distracting apps, and then the sites, Do Not Disturb and calendar sections, each built from the
 * same window environment. The mode picker, grace stepper and app list are tied to AppSettings;
 * settings change signals call showMode and showApps, which redraw what those values decide. Apps
 * enter through the add menu and leave through each row's remove action, both writing the stored
 * list through ListSetting, and the list's change signal then rebuilds the rows.
 */
#include "FocusSettings.h"

#include "AddAppMenu.h"
#include "AppChooser.h"
#include "AppDisplayName.h"
#include "CalendarSection.h"
#include "DistractingSitesSection.h"
#include "FocusModeSection.h"
#include "FormCard.h"
#include "FormListBlock.h"
#include "FormStepper.h"
#include "ListSetting.h"
#include "SettingsTexts.h"
#include "app/AppIdentity.h"
#include "app/AppModel.h"
#include "focus/FocusGuard.h"
#include "ui/look/Fonts.h"
#include "ui/look/SymbolLabel.h"
#include "ui/look/ThemeForeground.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace pendril {

FocusSettings::FocusSettings(const WindowEnvironment& environment, QWidget* parent)
    : SettingsForm(parent)
    , m_model(*environment.model)
    , m_settings(environment.model->settings())
{
    m_guard = addSection(QStringLiteral("Focus Guard"));
    m_guard->addPopup(QStringLiteral("During focus"),
                      QList<FormOption<FocusGuardMode>>{
                          {FocusGuardMode::off, QStringLiteral("Off")},
                          {FocusGuardMode::track, QStringLiteral("Track only")},
                          {FocusGuardMode::nudge, QStringLiteral("Nudge me")},
                          {FocusGuardMode::hide, QStringLiteral("Hide the app")},
                      },
                      bind(m_settings, &AppSettings::focusGuardMode,
                           &AppSettings::setFocusGuardMode, &AppSettings::focusGuardModeChanged));
    // The note is added only when a guard exists and reports that it can't see the front app;
    // otherwise m_frontAppNote stays null.
    const FocusGuard* guard = m_model.focusGuard();
    if (guard != nullptr && !guard->seesFrontApp()) {
        addFrontAppNote();
    }
    // The grace runs from 0 to 120 seconds in steps of 5; the text function words the value, so 30
    // reads "Act after 30 seconds on a distraction".
    m_grace = m_guard->addStepper(
        {},
        bind(m_settings, &AppSettings::driftGraceSeconds, &AppSettings::setDriftGraceSeconds,
             &AppSettings::driftGraceSecondsChanged),
        0, 120, 5, [](qint64 seconds) {
            return QStringLiteral("Act after %1 seconds on a distraction").arg(seconds);
        });
    m_grace->showTextAsLabel();
    // A mode change shows or hides the grace row and swaps the footer caption.
    connect(&m_settings, &AppSettings::focusGuardModeChanged, this, &FocusSettings::showMode);

    FormSection* apps = addSection(
        QStringLiteral("Distracting apps"),
        QStringLiteral("Time in these apps lowers a session's focus score. Everything stays ") +
            SettingsTexts::onThisComputer + QLatin1Char('.'));
    m_apps = new FormListBlock(
        QStringLiteral("No apps yet. Add the ones that pull you away, like chat or video apps."));
    apps->addWidget(m_apps);
    AddAppMenu::Sources sources;
    sources.catalog = m_model.appCatalog();
    sources.runningApps = environment.runningApps;
    sources.followRunningApps = environment.followRunningApps;
    sources.ownProcessID = QCoreApplication::applicationPid();
    const AppCatalog* catalog = sources.catalog;
    AppIdentity* identity = &m_model.appIdentity();
    // Captures the catalog and identity pointers taken now, with this as the chooser's parent, so
    // each call opens the app chooser over this pane.
    sources.chooseApps = [this, catalog, identity] {
        return AppChooser::choose(catalog, *identity, this);
    };
    // A picked app goes through addApp, so the menu never writes the stored list directly and the
    // size limit applies.
    m_addApp = new AddAppMenu(m_settings, m_model.appIdentity(), std::move(sources),
                              [this](const QString& id) { addApp(id); });
    apps->addLabeled({}, {m_addApp});
    m_apps->setAddControl(m_addApp);
    connect(&m_settings, &AppSettings::distractingAppsChanged, this, &FocusSettings::showApps);

    // Sections appear on the pane in the order they are appended here.
    m_sites = new DistractingSitesSection(environment);
    appendSection(m_sites);
    m_focusMode = new FocusModeSection(environment);
    appendSection(m_focusMode);
    m_calendar = new CalendarSection(environment);
    appendSection(m_calendar);

    // First draw, so the grace row, footer and app rows match the stored settings before any
    // signal.
    showMode();
    showApps();
}

void FocusSettings::addFrontAppNote()
{
    // Under the picker, whatever the mode: the stored mode stays for a desktop that tells.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(FormCard::horizontalPadding, 6, FormCard::horizontalPadding, 6);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("exclamationmark.circle"), 12, Theme::Role::secondary, row),
        0, Qt::AlignTop);
    m_frontAppNote = new QLabel(SettingsTexts::frontAppUnseen, row);
    m_frontAppNote->setFont(Fonts::caption());
    m_frontAppNote->setWordWrap(true);
    ThemeForeground::bind(m_frontAppNote, Theme::Role::secondary);
    layout->addWidget(m_frontAppNote, 1);
    m_guard->addWidget(row);
}

QString FocusSettings::caption(FocusGuardMode mode)
{
    switch (mode) {
    case FocusGuardMode::off:
        return QStringLiteral("Pendril won't look at which apps you use.");
    case FocusGuardMode::track:
        return QStringLiteral(
            "Notes which app is in front during focus sessions, so Statistics can show where "
            "your focus went. Only app names and the websites on your list are recorded, never "
            "page addresses, window titles or screen contents.");
    case FocusGuardMode::nudge:
        return QStringLiteral("Sends a notification when a distracting app or website stays in "
                              "front, and puts a dot in the menu bar dial.");
    case FocusGuardMode::hide:
        return QStringLiteral(
            "Hides a distracting app when it stays in front. Websites get a notification "
            "instead, so your other tabs are left alone. The notification lets you allow it for "
            "5 minutes.");
    }
    // Reached only for a value outside the four listed modes, since the switch has no default; the
    // caption is then empty.
    return {};
}

void FocusSettings::addApp(const QString& appID)
{
    // maxApps caps the stored list; a full list or an app already listed leaves the stored list as
    // it is.
    ListSetting::add(m_settings, &AppSettings::distractingApps, &AppSettings::setDistractingApps,
                     appID, maxApps);
}

void FocusSettings::removeApp(const QString& appID)
{
    ListSetting::remove(m_settings, &AppSettings::distractingApps,
                        &AppSettings::setDistractingApps, appID);
}

void FocusSettings::showMode()
{
    const FocusGuardMode mode = m_settings.focusGuardMode();
    // The stepper's whole row is hidden for modes reactsToDrift rejects.
    m_grace->parentWidget()->setVisible(reactsToDrift(mode));
    m_guard->setFooter(caption(mode));
}

void FocusSettings::showApps()
{
    const AppCatalog* catalog = m_model.appCatalog();
    QList<FormListBlock::Entry> entries;
    // Each row's remove action holds its own copy of the id, so it removes that app whatever later
    // changes the list.
    for (const QString& id : m_settings.distractingApps()) {
        entries.push_back(
            {{}, m_model.appIdentity().icon(id), appDisplayName(catalog, id), [this, id] {
                 removeApp(id);
             }});
    }
    // Replaces every row at once, so the rows follow the stored list's order.
    m_apps->set(entries);
}

} // namespace pendril
