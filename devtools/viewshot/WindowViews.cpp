// The main window on each pane, drawn as a new user would first see it, from temporary folders
// and fake services. Fixtures set up what a pane shows; --set stores settings first.

#include "ViewRegistry.h"
#include "app/AppModel.h"
#include "app/FocusServices.h"
#include "app/ReleaseNotes.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "platform/Desktop.h"
#include "platform/LoginItem.h"
#include "platform/UpdaterBackend.h"
#include "platform/linux/music/UnavailablePlayer.h"
#include "settings/AppSettings.h"
#include "ui/look/PendrilWindow.h"
#include "ui/settings/CalendarSection.h"
#include "ui/settings/FocusModeSection.h"
#include "ui/settings/FormCaption.h"
#include "ui/settings/FormDisclosure.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/SettingsForm.h"
#include "ui/window/PendrilWindowView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace pendril::viewshot {

namespace {

// Register and unregister only flip a flag held in this object, which starts from the fixture's
// launchesAtLogin value, so toggling the login switch in a drawing writes nothing.
class FixtureLoginItem : public LoginItem {
public:
    explicit FixtureLoginItem(bool registered)
        : m_registered(registered)
    {
    }
    void registerItem() override { m_registered = true; }
    void unregisterItem() override { m_registered = false; }
    bool isRegistered() const override { return m_registered; }

private:
    bool m_registered;
};

// Automatic checks always read as on and changes to them are dropped; whether a check is possible
// comes from the fixture's flag, and observing it calls the handler once at once, so the window
// reads that state a single time.
class FixtureUpdater : public UpdaterBackend {
public:
    explicit FixtureUpdater(bool canCheck)
        : m_canCheck(canCheck)
    {
    }
    bool automaticallyChecks() const override { return true; }
    void setAutomaticallyChecks(bool /*enabled*/) override {}
    bool canCheckForUpdates() const override { return m_canCheck; }
    void observeCanCheckForUpdates(std::function<void()> handler) override { handler(); }
    void checkForUpdates() override {}

private:
    bool m_canCheck;
};

// Opens nothing: a drawing never starts another program.
class FixtureDesktop : public Desktop {
public:
    // Reports success without opening anything, so the window carries on as if the file had
    // opened.
    bool openFile(const QString& /*path*/) override { return true; }
    void reveal(const QString& /*path*/) override {}
};

// No installed apps, no app in front, no sound: the focus services stand on these in a drawing.
class FixtureCatalog : public AppCatalog {
public:
    // Every app id reads as not installed and without a name, so any app listed in the settings
    // shows as missing.
    bool isInstalled(const QString& /*appID*/) const override { return false; }
    std::optional<QString> displayName(const QString& /*appID*/) const override
    {
        return std::nullopt;
    }
    // The generic icon for every id, since no app here has one of its own.
    QIcon icon(const QString& /*appID*/) const override { return genericAppIcon(); }
    QStringList listedApps() const override { return {}; }
    std::optional<QString> appForWindowClass(const QString& /*windowClass*/) const override
    {
        return std::nullopt;
    }
    // Launching always fails, so nothing is started from a drawing.
    bool launch(const QString& /*appID*/) override { return false; }
};

// No front-app source is available and there is no frontmost app, so nothing can react to the app
// in front.
class FixtureFrontApps : public FrontAppSource {
public:
    bool available() const override { return false; }
    RunningAppPtr frontmost() const override { return nullptr; }
};

class FixtureOutput : public AudioOutput {
public:
    // Answers at once with a fixed rate, so a caller waiting on the answer never blocks.
    void askDeviceSampleRate(RateAnswer answer) override { answer(48000); }
    void setSource(double /*sampleRate*/, Render /*render*/) override {}
    // Starting only marks the output running and calls onStarted, if it is set, with an empty
    // optional; setSource drops the render callback, so nothing is ever played.
    void start() override
    {
        m_running = true;
        if (onStarted) {
            onStarted(std::nullopt);
        }
    }
    bool isRunning() const override { return m_running; }
    void stop() override { m_running = false; }
    void setVolume(float /*volume*/) override {}

private:
    bool m_running = false;
};

// Calendars that may be read and hold no events, in the usual folder.
class FixtureCalendarStore : public CalendarStore {
public:
    // The fixture's calendars are kept here and handed back whole on each calendars() call.
    explicit FixtureCalendarStore(QList<CalendarInfo> calendars)
        : m_calendars(std::move(calendars))
    {
    }
    QString location() const override
    {
        // QDir::homePath follows HOME, which main points at a temporary folder, so this path never
        // names the real user's calendars.
        return QDir::homePath() + QStringLiteral("/.local/share/calendars");
    }
    // Full access from the start, and any request is granted at once, so no permission step shows
    // in a drawing.
    Authorization authorizationStatus() const override { return Authorization::fullAccess; }
    void requestFullAccess(std::function<void(bool granted)> done) override { done(true); }
    QList<CalendarInfo> calendars() override { return m_calendars; }
    // No events for any calendars or range, so nothing in the drawing depends on the date.
    QList<Event> events(const QStringList& /*calendarIds*/, const QDateTime& /*from*/,
                        const QDateTime& /*to*/) override
    {
        return {};
    }
    void setChangeHandler(ChangeHandler /*handler*/) override {}

private:
    QList<CalendarInfo> m_calendars;
};

// A shortcuts tool that lists the names in the file beside it and runs nothing.
QString writeShortcutsTool(const QString& folder, const QStringList& names)
{
    // The listing holds one name per line; an empty list leaves an empty file, so "list" prints
    // nothing.
    QFile listing(folder + QStringLiteral("/listing"));
    if (listing.open(QIODevice::WriteOnly)) {
        listing.write(names.join(QLatin1Char('\n')).toUtf8());
    }
    const QString path = folder + QStringLiteral("/shortcuts");
    QFile tool(path);
    if (tool.open(QIODevice::WriteOnly)) {
        // The script prints the listing only for the "list" command, finding it through dirname of
        // $0, and does nothing for any other command.
        tool.write("#!/bin/sh\n"
                   "if [ \"$1\" = list ]; then cat \"$(dirname \"$0\")/listing\"; fi\n");
        // Owner-only permissions with execute, so the services can run it; if either file cannot
        // be opened it is skipped, and the path is still returned.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

// "true", "false", whole numbers, decimals, "[a,b]" lists; anything else is text.
DefaultsValue settingValue(const QString& text)
{
    // The checks run in this order: booleans first, then whole numbers before decimals, so "30"
    // stays a qint64 while "1.5" becomes a double; "1e3" also reads as the double 1000.
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return text == QLatin1String("true");
    }
    bool ok = false;
    if (const qint64 whole = text.toLongLong(&ok); ok) {
        return whole;
    }
    if (const double number = text.toDouble(&ok); ok) {
        return number;
    }
    // "[a,b]" gives {"a", "b"} and "[]" gives an empty list rather than one empty string; items
    // are split on commas only, so "[a, b]" keeps the space in " b".
    if (text.startsWith(u'[') && text.endsWith(u']')) {
        const QString inner = text.mid(1, text.size() - 2);
        return inner.isEmpty() ? QStringList() : inner.split(u',');
    }
    // Anything left over, such as "hide" or "Pendril Focus On", is stored as text.
    return text;
}

// The window with everything it stands on, alive as long as the drawing.
class PaneHost : public QWidget, public Windows {
public:
    // Data files and --set settings go into the temporary folder and the memory defaults before
    // the model is built from them; the model then waits for anything that loads in the background
    // before the view is added, so the first paint already shows the finished pane.
    PaneHost(const ViewContext& context, Pane pane, const PaneSetup& setup)
        : m_defaults(std::make_shared<MemoryDefaults>())
        , m_desktop(std::make_shared<FixtureDesktop>())
    {
        // The data folder lies inside the temporary root, which QTemporaryDir removes when the
        // host is destroyed.
        const QString data = m_root.path() + QStringLiteral("/Pendril");
        QDir().mkpath(data);
        // Each key is a path relative to the data folder and each value the file's bytes; a file
        // that cannot be opened is skipped without an error.
        for (auto file = setup.dataFiles.cbegin(); file != setup.dataFiles.cend(); ++file) {
            QFile out(data + QLatin1Char('/') + file.key());
            // A name may lie in a subfolder ("Backups/daily-....json").
            QDir().mkpath(QFileInfo(out.fileName()).path());
            if (out.open(QIODevice::WriteOnly)) {
                out.write(file.value());
            }
        }
        for (const QString& setting : setup.settings) {
            // indexOf gives -1 when there is no '=' and 0 for "=x", so both are refused by the
            // check below; "focusGuardMode=hide" gives the key "focusGuardMode" and the value
            // "hide".
            const qsizetype equals = setting.indexOf(u'=');
            const QString key = setting.left(equals);
            if (equals <= 0 || !AppSettings::persistedKeys().contains(key)) {
                m_error = QStringLiteral("--set takes KEY=VALUE with a settings key, not \"%1\"")
                              .arg(setting);
                // Returning here leaves no model and no view; makePaneWindow reads error() before
                // the host is used.
                return;
            }
            // Settings are stored in order, so a later --set of the same key overrides an earlier
            // one.
            m_defaults->setValue(key, settingValue(setting.mid(equals + 1)));
        }

        AppEnvironment environment;
        environment.clock = context.clock;
        environment.defaults = m_defaults;
        environment.dataDirectory = data;
        environment.bundle = Bundle::main();
        // Only with an update controller is the signing key cleared and the updater replaced by
        // the fixture one; otherwise the main bundle is passed on unchanged.
        if (setup.updateController) {
            environment.bundle.updateSigningKey = QString();
            environment.makeUpdaterBackend = [canCheck = setup.canCheckForUpdates](Updater&) {
                return std::make_unique<FixtureUpdater>(canCheck);
            };
        }
        // The tool and its listing are written at the top of the temporary root, beside the data
        // folder.
        const QString shortcutsTool = writeShortcutsTool(m_root.path(), setup.shortcuts);
        // The lambda captures copies of the clock, calendars, tool path and root, so it stays
        // usable after setup is gone; each call builds fresh focus services from the fakes above
        // with the settings it is handed.
        environment.makeFocusAids = [clock = context.clock, calendars = setup.calendars,
                                     shortcutsTool, folder = m_root.path()](AppSettings& settings) {
            FocusServices::Sources sources;
            sources.clock = clock;
            sources.scheduler = makeSystemScheduler();
            sources.catalog = std::make_shared<FixtureCatalog>();
            sources.frontApps = std::make_shared<FixtureFrontApps>();
            sources.systemEvents = std::make_shared<SystemEvents>();
            sources.makeAudioOutput = [] { return std::make_unique<FixtureOutput>(); };
            sources.appleMusic = std::make_unique<UnavailablePlayer>();
            sources.spotify = std::make_unique<UnavailablePlayer>();
            sources.calendarStore = std::make_unique<FixtureCalendarStore>(calendars);
            sources.shortcuts.tool = shortcutsTool;
            // The user shortcuts folder is named under the root but not created here.
            sources.shortcuts.userShortcuts = folder + QStringLiteral("/Shortcuts");
            return std::make_unique<FocusServices>(settings, std::move(sources));
        };
        // The environment is moved into the model, so the factories and defaults set above now
        // belong to it.
        m_model = std::make_unique<AppModel>(std::move(environment));
        // The pane is set before the waits and before the view exists, so the view is first built
        // on it.
        m_model->setWindowPane(pane);
        // With Do Not Disturb on the controller lists at once; drawn after the list is in, as a
        // user sees the pane.
        if (FocusModeController* focusMode = m_model->focusMode();
            focusMode != nullptr && m_model->settings().focusModeEnabled()) {
            // Events are pumped in slices of up to 50 ms for at most 30 seconds; if the deadline
            // passes, the pane is drawn as it stands and no error is raised.
            const QDeadlineTimer deadline(30000);
            while (!focusMode->hasListed() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        // The calendars are listed off the main thread; drawn once they are in, as a user sees
        // the pane.
        if (CalendarWatcher* calendar = m_model->calendar();
            calendar != nullptr && m_model->settings().calendarEnabled()) {
            // The same bounded wait, for as long as the calendar watcher is still reading; it is
            // skipped when the calendar is off.
            const QDeadlineTimer deadline(30000);
            while (calendar->isReading() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        // Kept for showEvent, because scrolling and expanding need the widgets shown and laid out.
        m_arrange = setup.arrange;

        // A fixed English (United States) locale and a fixed time zone, so dates and numbers are
        // drawn the same on any machine.
        WindowEnvironment windowEnvironment;
        windowEnvironment.model = m_model.get();
        // The host answers the window's own pane requests through show and showSettings below.
        windowEnvironment.windows = this;
        windowEnvironment.desktop = m_desktop;
        windowEnvironment.makeLoginItem = [registered = setup.launchesAtLogin] {
            return std::make_unique<FixtureLoginItem>(registered);
        };
        windowEnvironment.desktopFileId = setup.desktopFileId;
        windowEnvironment.releaseNotes = [notes = setup.releaseNotes] { return notes; };
        // Any document name is passed back unchanged.
        windowEnvironment.findDocument = [](const QString& name) { return name; };
        windowEnvironment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        windowEnvironment.calendar = Calendar(QTimeZone("America/New_York"));
        // The view fills the host with no margins, so the picture is the window edge to edge.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PendrilWindowView(std::move(windowEnvironment), this));
        PendrilWindow::apply(this);
    }

    // Empty when the host was built; otherwise the one-line message for the tool to print.
    const QString& error() const { return m_error; }

    void show(Pane pane) override { m_model->setWindowPane(pane); }
    // Only the two non-settings panes switch, to general; from a settings pane, such as timer, the
    // window stays where it is.
    void showSettings() override
    {
        const Pane pane = m_model->windowPane();
        if (pane == Pane::statistics || pane == Pane::whatsNew) {
            m_model->setWindowPane(Pane::general);
        }
    }

protected:
    // Runs the fixture's arrange step once the window is shown; with no arrange step set, only the
    // base handler runs.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (m_arrange) {
            // Laid out first, so the fixture scrolls on the pane as it stands.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            m_arrange(*this);
        }
    }

private:
    // Declared before the model, so it is destroyed after it and the folder outlives the services
    // that use it.
    QTemporaryDir m_root;
    std::function<void(QWidget&)> m_arrange;
    // Shared with the model's environment, so settings stored here are the ones the model reads.
    std::shared_ptr<MemoryDefaults> m_defaults;
    std::shared_ptr<FixtureDesktop> m_desktop;
    std::unique_ptr<AppModel> m_model;
    QString m_error;
};

// Scrolls the form holding the section so that the section's top shows, or as far as it goes.
void scrollTo(QWidget* section)
{
    // Walks up from the section to the nearest SettingsForm; a null section, as findChild gives
    // when nothing matches, skips the loop and returns below.
    SettingsForm* form = nullptr;
    for (QWidget* up = section; up != nullptr && form == nullptr; up = up->parentWidget()) {
        form = qobject_cast<SettingsForm*>(up);
    }
    if (form == nullptr || form->widget() == nullptr) {
        return;
    }
    // The section's top in the form's content coordinates; 24 pixels are left above it, and the
    // scroll bar clamps its value, so a top of 10 scrolls to 0 and a section near the end stops at
    // the maximum.
    const int top = section->mapTo(form->widget(), QPoint(0, 0)).y();
    form->verticalScrollBar()->setValue(top - 24);
}

// Every builder of the settings form kit on one form, so a pane's author sees them together.
// "expanded" opens the disclosure group; "disabled" shows the controls switched off.
QWidget* formKit(const QString& fixture)
{
    // A margin-free host holding one form, styled as the window is.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(host);
    layout->addWidget(form);
    PendrilWindow::apply(host);
    // Any fixture other than "disabled" or "expanded" draws the normal form.
    const bool disabled = fixture == QLatin1String("disabled");
    // Builds a binding whose getter returns the captured value and whose setter drops any change,
    // so controls show a fixed state; the generic lambda gives Binding<bool>, Binding<int> or
    // Binding<qint64> from the argument's type.
    const auto constant = [](auto value) {
        using Value = decltype(value);
        return Binding<Value>([value] { return value; }, [](const Value&) {});
    };

    FormSection* rows = form->addSection(QStringLiteral("Section header"),
                                         QStringLiteral("A footer explains the section in the "
                                                        "caption font, aligned to the leading "
                                                        "edge."));
    // "disabled" switches off only the switch, the two pickers and the stepper; the labelled
    // buttons, list rows and the switch inside the group stay enabled.
    rows->addSwitch(QStringLiteral("A switch"), constant(true))->setEnabled(!disabled);
    rows->addPopup(QStringLiteral("A pop-up picker"),
                   QList<FormOption<int>>{{0, QStringLiteral("First option")},
                                          {1, QStringLiteral("Second")}},
                   constant(0))
        ->setEnabled(!disabled);
    rows->addSegmented(QStringLiteral("A segmented picker"),
                       QList<FormOption<int>>{{0, QStringLiteral("Off")},
                                              {1, QStringLiteral("Low")},
                                              {2, QStringLiteral("High")}},
                       constant(1))
        ->setEnabled(!disabled);
    // The qint64 cast picks the binding type the stepper takes; range 10 to 600 in steps of 10, so
    // 50 is shown as "50 min".
    rows->addStepper(QStringLiteral("A stepper"), constant(qint64(50)), 10, 600, 10,
                     [](qint64 minutes) { return QString::number(minutes) + " min"; })
        ->setEnabled(!disabled);
    rows->addLabeled(QStringLiteral("A labelled row"),
                     {FormRows::makeButton(QStringLiteral("Button")),
                      FormRows::makeButton(QStringLiteral("Another"))});
    rows->addCaption(QStringLiteral("A caption under the row above, e.g. an error text."));

    FormSection* list = form->addSection(QStringLiteral("A list"));
    // The first argument names a symbol for the row, the second its text.
    list->addListRow(QStringLiteral("calendar"), QStringLiteral("Calendar"), {});
    list->addListRow(QStringLiteral("music.note"), QStringLiteral("Music & Radio"), {});
    FormDisclosure* more = list->addDisclosure(QStringLiteral("A disclosure group"));
    more->addSwitch(QStringLiteral("Inside the group"), constant(false));
    // Open only for the "expanded" fixture; the other two draw the group closed.
    more->setExpanded(fixture == QLatin1String("expanded"));
    return host;
}

} // namespace

// The names accepted by --pane, one per pane.
QString paneName(Pane pane)
{
    switch (pane) {
    case Pane::statistics:
        return QStringLiteral("statistics");
    case Pane::general:
        return QStringLiteral("general");
    case Pane::timer:
        return QStringLiteral("timer");
    case Pane::focus:
        return QStringLiteral("focus");
    case Pane::music:
        return QStringLiteral("music");
    case Pane::goals:
        return QStringLiteral("goals");
    case Pane::whatsNew:
        return QStringLiteral("whatsNew");
    }
    // Reached only by a value outside the listed panes; the empty name matches no --pane argument.
    return {};
}

// A case-sensitive search over allPanes through paneName, so "whatsNew" matches and "whatsnew"
// does not; an unknown name gives nullopt.
std::optional<Pane> paneNamed(const QString& name)
{
    for (const Pane pane : allPanes) {
        if (paneName(pane) == name) {
            return pane;
        }
    }
    return std::nullopt;
}

// The host stays in the unique_ptr until it has built without an error, so a failed host is
// destroyed, temporary folder and all, and only its message is returned; on success the caller
// owns the raw widget.
std::variant<QWidget*, QString> makePaneWindow(const ViewContext& context, Pane pane,
                                               const PaneSetup& setup)
{
    auto host = std::make_unique<PaneHost>(context, pane, setup);
    if (!host->error().isEmpty()) {
        return host->error();
    }
    return host.release();
}

void registerWindowViews(ViewRegistry& registry)
{
    // The form kit as a plain view: three fixtures, with "normal" first, at a size of 640 by 560.
    registry.add(
        {QStringLiteral("formkit"),
         {QStringLiteral("normal"), QStringLiteral("expanded"), QStringLiteral("disabled")},
         {640, 560},
         [](const ViewContext&, const QString& fixture) { return formKit(fixture); }});

    // A new user: no data, the program's own release notes, no update controller.
    registry.addPaneFixture({QStringLiteral("fresh"),
                             [](PaneSetup& setup) { setup.releaseNotes = ReleaseNotes::all(); }});
    // Leaves every PaneSetup field as it comes, so the window is drawn with no release notes set.
    registry.addPaneFixture({QStringLiteral("no-changelog"), [](PaneSetup&) {}});
    // Several releases: one with every list, one with fixes only, one without a valid date.
    registry.addPaneFixture({QStringLiteral("releases"), [](PaneSetup& setup) {
                                 // Release notes decoded from inline JSON, so the what's-new pane
                                 // is drawn from this fixed data rather than the program's own
                                 // notes.
                                 setup.releaseNotes = Changelog::decode(R"([
{"version": "1.2.0", "date": "2026-03-05",
 "new": ["Statistics show where focus went over the last 14 days, with each app's share and the time spent outside distractions.", "Streak freezes"],
 "improved": ["The heat map loads faster on long histories."],
 "fixed": ["The timer no longer skips a second after waking from sleep."]},
{"version": "1.1.1", "date": "2026-01-20", "fixed": ["Backups & exports keep the current task."]},
{"version": "1.1.0", "date": "Winter 2025"}
])");
                             }});
    // The only fixture that turns on the update controller, and it also draws the login item as
    // registered.
    registry.addPaneFixture({QStringLiteral("updates"), [](PaneSetup& setup) {
                                 setup.releaseNotes = ReleaseNotes::all();
                                 setup.updateController = true;
                                 setup.launchesAtLogin = true;
                             }});
    // The Focus pane with lists: an app that is not installed, sites, a reacting mode, and
    // Do Not Disturb and the calendar on.
    registry.addPaneFixture({QStringLiteral("focus-lists"), [](PaneSetup& setup) {
                                 // Each entry goes through settingValue: the brackets give lists,
                                 // "true" gives a boolean, and the rest is stored as text.
                                 setup.settings
                                     << QStringLiteral("distractingApps=[org.example.Gone]")
                                     << QStringLiteral("distractingSites=[youtube.com,reddit.com]")
                                     << QStringLiteral("focusGuardMode=hide")
                                     << QStringLiteral("focusModeEnabled=true")
                                     << QStringLiteral("focusOnShortcut=Pendril Focus On")
                                     << QStringLiteral("calendarEnabled=true");
                                 // Pendril's own shortcuts in place: the empty "off" choice
                                 // takes its own, and Do Not Disturb is ready.
                                 setup.shortcuts = {FocusModeController::bundledOnName,
                                                    FocusModeController::bundledOffName};
                             }});
    // Do Not Disturb on with the user's own shortcuts listed but none chosen: the problem, and
    // the two buttons that put Pendril's own shortcuts in place.
    registry.addPaneFixture({QStringLiteral("dnd-problem"), [](PaneSetup& setup) {
                                 // Do Not Disturb on while the listed shortcuts are the user's
                                 // own, none of them chosen.
                                 setup.settings << QStringLiteral("focusModeEnabled=true");
                                 setup.shortcuts = {QStringLiteral("Evening Wind-down"),
                                                    QStringLiteral("Morning Routine")};
                                 // Scrolls to the focus mode section so the problem text is in
                                 // view.
                                 setup.arrange = [](QWidget& window) {
                                     scrollTo(window.findChild<FocusModeSection*>());
                                 };
                             }});
    // The calendar on, two accounts' calendars with one of them not counted, the group open.
    registry.addPaneFixture(
        {QStringLiteral("calendars"), [](PaneSetup& setup) {
             // The ignored id matches the last calendar below, so exactly one calendar is drawn as
             // not counted.
             setup.settings << QStringLiteral("calendarEnabled=true")
                            << QStringLiteral("ignoredCalendarIDs=[holidays]");
             setup.calendars = {
                 {QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Office")},
                 {QStringLiteral("team"), QStringLiteral("Team Meetings"),
                  QStringLiteral("Office")},
                 {QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("Personal")},
                 {QStringLiteral("family"), QStringLiteral("Family & Friends"),
                  QStringLiteral("Personal")},
                 {QStringLiteral("holidays"), QStringLiteral("Holidays"),
                  QStringLiteral("Personal")}};
             setup.arrange = [](QWidget& window) {
                 auto* section = window.findChild<CalendarSection*>();
                 // Expanding the group and flushing layout come before scrolling, so the offset is
                 // measured on the opened group; a missing section leaves nothing to expand, and
                 // scrollTo then does nothing.
                 if (section != nullptr && section->calendars() != nullptr) {
                     section->calendars()->setExpanded(true);
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                 }
                 scrollTo(section);
             };
         }});
    // The calendar on, and no calendar folder yet: where Pendril looks.
    registry.addPaneFixture({QStringLiteral("no-calendars"), [](PaneSetup& setup) {
                                 // Calendar on with no calendars given, so the section shows the
                                 // store's folder under the temporary home.
                                 setup.settings << QStringLiteral("calendarEnabled=true");
                                 setup.arrange = [](QWidget& window) {
                                     scrollTo(window.findChild<CalendarSection*>());
                                 };
                             }});
    registry.addPaneFixture({QStringLiteral("no-desktop-id"), [](PaneSetup& setup) {
                                 setup.releaseNotes = ReleaseNotes::all();
                                 // An empty desktop file id, so the window is drawn as with none
                                 // known.
                                 setup.desktopFileId.reset();
                             }});
}

} // namespace pendril::viewshot
