/*
 * Builds the General pane's sections in order and binds each control to a setting in AppSettings.
 * The exception is the login switch, whose binding reads the cached m_launchAtLogin and writes
 * through setLaunchAtLogin. The login state is read once from the login item at construction. A
 * failed change leaves that cache as it was, so the switch's read-back snaps it back, and the
 * error text goes into the caption under it. The updates and about sections are separate widgets,
 * appended after the built sections.
 */
#include "GeneralSettings.h"

#include "AboutSection.h"
#include "FormCaption.h"
#include "SettingsTexts.h"
#include "UpdatesSection.h"
#include "app/AppModel.h"
#include "app/LaunchAtLogin.h"

namespace pendril {

GeneralSettings::GeneralSettings(const WindowEnvironment& environment, QWidget* parent)
    : SettingsForm(parent)
{
    AppSettings& settings = environment.model->settings();

    // Without a desktop-file id the session cannot start the program by name, so the switch
    // stays off and disabled.
    const bool canLaunchAtLogin = environment.desktopFileId.has_value() &&
                                  !environment.desktopFileId->isEmpty() &&
                                  environment.makeLoginItem;
    if (canLaunchAtLogin) {
        // makeLoginItem may return null; then the switch is disabled below and setLaunchAtLogin
        // does nothing.
        m_loginItem = environment.makeLoginItem();
        m_launchAtLogin = m_loginItem != nullptr && LaunchAtLogin::isEnabled(*m_loginItem);
    }
    FormSection* login = addSection();
    m_loginSwitch = login->addSwitch(QStringLiteral("Open Pendril at login"),
                                     Binding<bool>([this] { return m_launchAtLogin; },
                                                   [this](bool on) { setLaunchAtLogin(on); }));
    // Disabled whenever no login item exists: when the desktop-file id is missing or empty, when
    // there is no factory, or when the factory returned null.
    m_loginSwitch->setEnabled(m_loginItem != nullptr);
    // An empty caption, hidden until setLaunchAtLogin reports an error.
    m_loginError = login->addCaption();

    FormSection* tray = addSection(SettingsTexts::trayHeading);
    tray->addPopup(QStringLiteral("Show"),
                   QList<FormOption<MenuBarDisplay>>{
                       {MenuBarDisplay::iconAndTime, QStringLiteral("Dial and time")},
                       {MenuBarDisplay::iconOnly, QStringLiteral("Dial only")},
                       {MenuBarDisplay::timeOnly, QStringLiteral("Time only")},
                   },
                   bind(settings, &AppSettings::menuBarDisplay, &AppSettings::setMenuBarDisplay,
                        &AppSettings::menuBarDisplayChanged));
    tray->addCaption(QStringLiteral(
        "Where the panel shows no text beside its icons, the time is in the item's tooltip."));

    // The glass picker is left out: surfaces here are always flat.
    FormSection* appearance = addSection(QStringLiteral("Appearance"));
    appearance->addSegmented(QStringLiteral("Theme"),
                             QList<FormOption<AppearanceMode>>{
                                 {AppearanceMode::system, QStringLiteral("System")},
                                 {AppearanceMode::light, QStringLiteral("Light")},
                                 {AppearanceMode::dark, QStringLiteral("Dark")},
                             },
                             bind(settings, &AppSettings::appearance, &AppSettings::setAppearance,
                                  &AppSettings::appearanceChanged));

    FormSection* alerts = addSection(QStringLiteral("Alerts"));
    alerts->addSwitch(QStringLiteral("Show a notification when a session ends"),
                      bind(settings, &AppSettings::notificationsEnabled,
                           &AppSettings::setNotificationsEnabled,
                           &AppSettings::notificationsEnabledChanged));
    alerts->addSwitch(QStringLiteral("Play a sound when a session ends"),
                      bind(settings, &AppSettings::playEndSound, &AppSettings::setPlayEndSound,
                           &AppSettings::playEndSoundChanged));

    // These two sections are built by their own classes rather than by addSection, and are handed
    // to the form with appendSection.
    m_updates = new UpdatesSection(environment.model->updater());
    appendSection(m_updates);

    m_about =
        new AboutSection(environment.windows, environment.desktop.get(), environment.findDocument);
    appendSection(m_about);
}

GeneralSettings::~GeneralSettings() = default;

void GeneralSettings::setLaunchAtLogin(bool enabled)
{
    // Without a login item the request is dropped and the cache stays false, so the switch keeps
    // showing off.
    if (!m_loginItem) {
        return;
    }
    try {
        LaunchAtLogin::set(enabled, *m_loginItem);
        // The cache changes only after LaunchAtLogin::set returns, so the switch's read-back shows
        // the new state only on success.
        m_launchAtLogin = enabled;
        // A success clears any earlier error, which hides the caption.
        m_loginError->setMessage({});
    } catch (const LoginItemError& error) {
        // The switch shows the unchanged state again; the system's words say why.
        m_loginError->setMessage(QString::fromStdString(error.what()));
    }
}

} // namespace pendril
