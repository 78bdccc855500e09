#include "AddAppMenu.h"

#include "AppDisplayName.h"
#include "FormRows.h"
#include "app/AppIdentity.h"
#include "settings/AppSettings.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuOpening.h"

#include <QMenu>
#include <QSet>

namespace pendril {

AddAppMenu::AddAppMenu(AppSettings& settings, AppIdentity& identity, Sources sources,
                       std::function<void(const QString&)> add, QWidget* parent)
    : FormButton(QStringLiteral("Add App"), parent)
    , m_settings(settings)
    , m_identity(identity)
    , m_sources(std::move(sources))
    , m_add(std::move(add))
    , m_menu(new QMenu(this))
    , m_following(m_sources.followRunningApps ? m_sources.followRunningApps() : nullptr)
{
    setFont(Fonts::system(13));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(m_menu);
    MenuOpening::follow(*this);
    // The divider before the chooser stays even when nothing comes before it: a menu collapses
    // a leading divider by default.
    m_menu->setSeparatorsCollapsible(false);
    // Filled when it opens, so "Open now" is what runs at that moment, and again on every
    // change of the list so a chosen app leaves both groups at once.
    connect(m_menu, &QMenu::aboutToShow, this, &AddAppMenu::rebuild);
    connect(&m_settings, &AppSettings::distractingAppsChanged, this, &AddAppMenu::rebuild);
    rebuild();
}

QStringList AddAppMenu::common() const
{
    const QStringList& listed = m_settings.distractingApps();
    QStringList ids;
    for (const QString& id : AppIdentity::commonDistractions()) {
        // A listed app is skipped before asking whether it is installed.
        if (!listed.contains(id) && m_identity.isInstalled(id)) {
            ids << id;
        }
    }
    return ids;
}

QStringList AddAppMenu::running() const
{
    if (!m_sources.runningApps) {
        return {};
    }
    const QStringList& listed = m_settings.distractingApps();
    QStringList ids;
    QSet<QString> seen;
    for (const RunningAppPtr& app : m_sources.runningApps()) {
        if (!app || app->processID() == m_sources.ownProcessID || !app->appID()) {
            continue;
        }
        const QString& id = *app->appID();
        // An app with several processes is offered once.
        if (listed.contains(id) || seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        ids << id;
    }
    QStringList sorted;
    for (const NamedApp& app : appsByName(m_sources.catalog, ids)) {
        sorted << app.id;
    }
    return sorted;
}

void AddAppMenu::rebuild()
{
    m_menu->clear();
    const QStringList commonApps = common();
    if (!commonApps.isEmpty()) {
        addHeading(QStringLiteral("Common distractions"));
        for (const QString& id : commonApps) {
            addItem(id);
        }
    }
    const QStringList runningApps = running();
    if (!runningApps.isEmpty()) {
        addHeading(QStringLiteral("Open now"));
        for (const QString& id : runningApps) {
            addItem(id);
        }
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Choose from Applications…"), this, &AddAppMenu::choose);
}

void AddAppMenu::choose()
{
    if (!m_sources.chooseApps) {
        return;
    }
    for (const QString& id : m_sources.chooseApps()) {
        m_add(id);
    }
}

void AddAppMenu::addItem(const QString& appID)
{
    QAction* action = m_menu->addAction(
        m_identity.icon(appID), FormRows::controlText(appDisplayName(m_sources.catalog, appID)));
    action->setData(appID);
    connect(action, &QAction::triggered, this, [this, appID] { m_add(appID); });
}

void AddAppMenu::addHeading(const QString& text)
{
    // A disabled entry, not QMenu::addSection: some styles draw a section as a bare line.
    QAction* heading = m_menu->addAction(text);
    heading->setEnabled(false);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
}

} // namespace pendril
