#pragma once

#include "SettingsForm.h"
#include "ui/window/WindowEnvironment.h"

#include <memory>

namespace pendril {

class AboutSection;
class FormCaption;
class MonoSwitch;
class UpdatesSection;

// The General pane: launching at login, what the tray item shows, the theme, the end-of-session
// alerts, then the updates and about sections. Whether the program starts at login is read from
// the login item once, when the pane is built; a refused change shows the system's text under
// the switch until the next success or until the pane is left.
class GeneralSettings : public SettingsForm {
    Q_OBJECT

public:
    explicit GeneralSettings(const WindowEnvironment& environment, QWidget* parent = nullptr);
    ~GeneralSettings() override;

    MonoSwitch* loginSwitch() const { return m_loginSwitch; }
    FormCaption* loginError() const { return m_loginError; }
    UpdatesSection* updates() const { return m_updates; }
    AboutSection* about() const { return m_about; }

private:
    void setLaunchAtLogin(bool enabled);

    std::unique_ptr<LoginItem> m_loginItem;
    bool m_launchAtLogin = false;
    MonoSwitch* m_loginSwitch = nullptr;
    FormCaption* m_loginError = nullptr;
    UpdatesSection* m_updates = nullptr;
    AboutSection* m_about = nullptr;
};

} // namespace pendril
