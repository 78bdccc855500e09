#pragma once

#include "FormSection.h"

class QPushButton;

namespace pendril {

class MonoSwitch;
class Updater;

// The General pane's "Updates" section: automatic checks on or off, the version with "Check
// Now", following the update bridge live. Without an update controller the switch and the
// button stay disabled and the footer says the build doesn't check.
class UpdatesSection : public FormSection {
    Q_OBJECT

public:
    explicit UpdatesSection(Updater& updater, QWidget* parent = nullptr);

    MonoSwitch* automaticSwitch() const { return m_automatic; }
    QPushButton* checkNowButton() const { return m_checkNow; }

private:
    Updater& m_updater;
    MonoSwitch* m_automatic;
    QPushButton* m_checkNow;
};

} // namespace pendril
