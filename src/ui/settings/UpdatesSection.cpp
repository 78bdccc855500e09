/*
 * Builds the Updates section: a switch bound to the updater's automatic-check setting, and a Check
 * Now button beside the version that follows the updater's can-check state. The footer text and
 * the switch's enabled state are chosen once, from whether the updater has a controller.
 */
#include "UpdatesSection.h"

#include "SettingsTexts.h"
#include "app/Updater.h"

#include <QPushButton>

namespace pendril {

UpdatesSection::UpdatesSection(Updater& updater, QWidget* parent)
    : FormSection(QStringLiteral("Updates"), {}, parent)
    , m_updater(updater)
    , m_automatic(
          addSwitch(QStringLiteral("Check for updates automatically"),
                    bind(updater, &Updater::automaticallyChecks, &Updater::setAutomaticallyChecks,
                         &Updater::automaticallyChecksChanged)))
    , m_checkNow(makeButton(QStringLiteral("Check Now")))
{
    // Set once. Nothing here enables the switch again if a controller appears later.
    m_automatic->setEnabled(updater.hasController());
    addLabeled(QStringLiteral("Pendril ") + updater.version(), {m_checkNow});
    m_checkNow->setEnabled(updater.canCheckForUpdates());
    // After the initial value above, the button's enabled state follows canCheckForUpdatesChanged
    // live.
    connect(&updater, &Updater::canCheckForUpdatesChanged, m_checkNow, &QWidget::setEnabled);
    connect(m_checkNow, &QPushButton::clicked, this, [this] {
        // The program comes to the front before the check shows anything.
        if (QWidget* top = window()) {
            top->raise();
            top->activateWindow();
        }
        m_updater.checkForUpdates();
    });
    setFooter(updater.hasController()
                  ? QStringLiteral("Once a day Pendril fetches a small file from its website to "
                                   "see if there's a new version. Nothing about you or your use "
                                   "is sent.")
                  : SettingsTexts::noUpdateChecks);
}

} // namespace pendril
