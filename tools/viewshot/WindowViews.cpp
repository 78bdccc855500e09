// The main window on each pane, drawn as a new user would first see it, from temporary folders
// and fake services. Fixtures set up what a pane shows; --set stores settings first.

#include "ViewRegistry.h"
#include "app/AppModel.h"
#include "app/ReleaseNotes.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "platform/Desktop.h"
#include "platform/LoginItem.h"
#include "platform/UpdaterBackend.h"
#include "settings/AppSettings.h"
#include "ui/look/PendrilWindow.h"
#include "ui/settings/FormCaption.h"
#include "ui/settings/FormDisclosure.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/SettingsForm.h"
#include "ui/window/PendrilWindowView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace pendril::viewshot {

namespace {

// Keeps registration in a flag that starts from the fixture's setup, so the login switch can show
// and toggle it without touching the system.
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

// Reports automatic checks as on and ignores every change and check request. Whether a check is
// possible comes from the fixture.
class FixtureUpdater : public UpdaterBackend {
public:
    explicit FixtureUpdater(bool canCheck)
        : m_canCheck(canCheck)
    {
    }
    bool automaticallyChecks() const override { return true; }
    void setAutomaticallyChecks(bool /*enabled*/) override {}
    bool canCheckForUpdates() const override { return m_canCheck; }
    // The handler runs once, right away, so the observer reads the fixed state at once and is
    // never called again.
    void observeCanCheckForUpdates(std::function<void()> handler) override { handler(); }
    void checkForUpdates() override {}

private:
    bool m_canCheck;
};

// Opens nothing: a drawing never starts another program.
class FixtureDesktop : public Desktop {
public:
    // Reports success without opening anything.
    bool openFile(const QString& /*path*/) override { return true; }
    void reveal(const QString& /*path*/) override {}
};

// "true", "false", whole numbers, decimals, "[a,b]" lists; anything else is text.
DefaultsValue settingValue(const QString& text)
{
    // Only exact lowercase "true" and "false" count as booleans; "True" is stored as text.
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return text == QLatin1String("true");
    }
    bool ok = false;
    // Whole numbers are tried before decimals, so "50" is stored as a qint64 while "2.5" fails
    // here and becomes a double.
    if (const qint64 whole = text.toLongLong(&ok); ok) {
        return whole;
    }
    if (const double number = text.toDouble(&ok); ok) {
        return number;
    }
    // Items are split on commas without trimming, so "[a, b]" keeps a leading space on "b". "[]"
    // gives an empty list instead of one empty item.
    if (text.startsWith(u'[') && text.endsWith(u']')) {
        const QString inner = text.mid(1, text.size() - 2);
        return inner.isEmpty() ? QStringList() : inner.split(u',');
    }
    return text;
}

// The window with everything it stands on, alive as long as the drawing.
class PaneHost : public QWidget, public Windows {
public:
    // The host also serves as the window view's Windows, so pane changes the view asks for come
    // back to this model.
    PaneHost(const ViewContext& context, Pane pane, const PaneSetup& setup)
        : m_defaults(std::make_shared<MemoryDefaults>())
        , m_desktop(std::make_shared<FixtureDesktop>())
    {
        // The data folder lives under the temporary root and goes away with the host.
        const QString data = m_root.path() + QStringLiteral("/Pendril");
        QDir().mkpath(data);
        // A file that cannot be opened is skipped without an error.
        for (auto file = setup.dataFiles.cbegin(); file != setup.dataFiles.cend(); ++file) {
            QFile out(data + QLatin1Char('/') + file.key());
            // A name may lie in a subfolder ("Backups/daily-....json").
            QDir().mkpath(QFileInfo(out.fileName()).path());
            if (out.open(QIODevice::WriteOnly)) {
                out.write(file.value());
            }
        }
        // The first bad setting stops the constructor before the model or view is built, leaving
        // only m_error set. Callers must check error() before using the host.
        for (const QString& setting : setup.settings) {
            const qsizetype equals = setting.indexOf(u'=');
            const QString key = setting.left(equals);
            // An index of -1 means no '=', and 0 means an empty key; both are rejected before the
            // key is looked up.
            if (equals <= 0 || !AppSettings::persistedKeys().contains(key)) {
                m_error = QStringLiteral("--set takes KEY=VALUE with a settings key, not \"%1\"")
                              .arg(setting);
                return;
            }
            // Settings are stored before the AppModel exists, so the model reads them as it
            // starts.
            m_defaults->setValue(key, settingValue(setting.mid(equals + 1)));
        }

        AppEnvironment environment;
        environment.clock = context.clock;
        environment.defaults = m_defaults;
        environment.dataDirectory = data;
        environment.bundle = Bundle::main();
        // Only update-controller fixtures get a backend factory, which hands out a FixtureUpdater
        // with the setup's canCheck.
        if (setup.updateController) {
            environment.bundle.updateSigningKey = QString();
            environment.makeUpdaterBackend = [canCheck = setup.canCheckForUpdates](Updater&) {
                return std::make_unique<FixtureUpdater>(canCheck);
            };
        }
        m_model = std::make_unique<AppModel>(std::move(environment));
        // The pane is set before the view is built, so the window opens on it.
        m_model->setWindowPane(pane);

        WindowEnvironment windowEnvironment;
        windowEnvironment.model = m_model.get();
        windowEnvironment.windows = this;
        windowEnvironment.desktop = m_desktop;
        windowEnvironment.makeLoginItem = [registered = setup.launchesAtLogin] {
            return std::make_unique<FixtureLoginItem>(registered);
        };
        windowEnvironment.desktopFileId = setup.desktopFileId;
        windowEnvironment.releaseNotes = [notes = setup.releaseNotes] { return notes; };
        // Every document name is returned unchanged, so any document counts as found.
        windowEnvironment.findDocument = [](const QString& name) { return name; };
        windowEnvironment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        windowEnvironment.calendar = Calendar(QTimeZone("America/New_York"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PendrilWindowView(std::move(windowEnvironment), this));
        PendrilWindow::apply(this);
    }

    const QString& error() const { return m_error; }

    void show(Pane pane) override { m_model->setWindowPane(pane); }
    // Leaves a settings pane as it is, but moves from Statistics or What's New to General.
    void showSettings() override
    {
        const Pane pane = m_model->windowPane();
        if (pane == Pane::statistics || pane == Pane::whatsNew) {
            m_model->setWindowPane(Pane::general);
        }
    }

private:
    // Declared first, so the folder exists before the constructor body runs and is removed after
    // the other members are gone.
    QTemporaryDir m_root;
    std::shared_ptr<MemoryDefaults> m_defaults;
    std::shared_ptr<FixtureDesktop> m_desktop;
    std::unique_ptr<AppModel> m_model;
    QString m_error;
};

// Every builder of the settings form kit on one form, so a pane's author sees them together.
// "expanded" opens the disclosure group; "disabled" shows the controls switched off.
QWidget* formKit(const QString& fixture)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(host);
    layout->addWidget(form);
    PendrilWindow::apply(host);
    const bool disabled = fixture == QLatin1String("disabled");
    // Each control gets a binding that always reads the given value and drops writes, so it shows
    // its state and clicking changes nothing. The value's type picks the binding's type, hence
    // qint64(50) for the stepper.
    const auto constant = [](auto value) {
        using Value = decltype(value);
        return Binding<Value>([value] { return value; }, [](const Value&) {});
    };

    FormSection* rows = form->addSection(QStringLiteral("Section header"),
                                         QStringLiteral("A footer explains the section in the "
                                                        "caption font, aligned to the leading "
                                                        "edge."));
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
    // The stepper runs from 10 to 600 in steps of 10 and reads "50 min" here.
    rows->addStepper(QStringLiteral("A stepper"), constant(qint64(50)), 10, 600, 10,
                     [](qint64 minutes) { return QString::number(minutes) + " min"; })
        ->setEnabled(!disabled);
    rows->addLabeled(QStringLiteral("A labelled row"),
                     {FormRows::makeButton(QStringLiteral("Button")),
                      FormRows::makeButton(QStringLiteral("Another"))});
    rows->addCaption(QStringLiteral("A caption under the row above, e.g. an error text."));

    FormSection* list = form->addSection(QStringLiteral("A list"));
    list->addListRow(QStringLiteral("calendar"), QStringLiteral("Calendar"), {});
    list->addListRow(QStringLiteral("music.note"), QStringLiteral("Music & Radio"), {});
    FormDisclosure* more = list->addDisclosure(QStringLiteral("A disclosure group"));
    more->addSwitch(QStringLiteral("Inside the group"), constant(false));
    // Only the "expanded" fixture opens the group.
    more->setExpanded(fixture == QLatin1String("expanded"));
    return host;
}

} // namespace

// Names panes for the command line; paneNamed maps a name back by trying every pane in allPanes.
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
    // Reached only for a value outside the enumerators, which gets an empty name that no lookup
    // matches.
    return {};
}

std::optional<Pane> paneNamed(const QString& name)
{
    for (const Pane pane : allPanes) {
        if (paneName(pane) == name) {
            return pane;
        }
    }
    // Any unknown name, including an empty one, gives no pane.
    return std::nullopt;
}

std::variant<QWidget*, QString> makePaneWindow(const ViewContext& context, Pane pane,
                                               const PaneSetup& setup)
{
    // Holding the host in a unique_ptr deletes it when an error is returned; on success the caller
    // takes ownership.
    auto host = std::make_unique<PaneHost>(context, pane, setup);
    if (!host->error().isEmpty()) {
        return host->error();
    }
    return host.release();
}

void registerWindowViews(ViewRegistry& registry)
{
    registry.add(
        {QStringLiteral("formkit"),
         {QStringLiteral("normal"), QStringLiteral("expanded"), QStringLiteral("disabled")},
         {640, 560},
         [](const ViewContext&, const QString& fixture) { return formKit(fixture); }});

    // A new user: no data, the program's own release notes, no update controller.
    registry.addPaneFixture({QStringLiteral("fresh"),
                             [](PaneSetup& setup) { setup.releaseNotes = ReleaseNotes::all(); }});
    // Leaves the release notes empty, so What's New shows its empty text.
    registry.addPaneFixture({QStringLiteral("no-changelog"), [](PaneSetup&) {}});
    // Several releases: one with every list, one with fixes only, one without a valid date.
    registry.addPaneFixture({QStringLiteral("releases"), [](PaneSetup& setup) {
                                 // The last release has a date that is not a day, which What's New
                                 // shows as written.
                                 setup.releaseNotes = Changelog::decode(R"([
{"version": "1.2.0", "date": "2026-03-05",
 "new": ["Statistics show where focus went over the last 14 days, with each app's share and the time spent outside distractions.", "Streak freezes"],
 "improved": ["The heat map loads faster on long histories."],
 "fixed": ["The timer no longer skips a second after waking from sleep."]},
{"version": "1.1.1", "date": "2026-01-20", "fixed": ["Backups & exports keep the current task."]},
{"version": "1.1.0", "date": "Winter 2025"}
])");
                             }});
    // Release notes, the fixture updater and launch at login together.
    registry.addPaneFixture({QStringLiteral("updates"), [](PaneSetup& setup) {
                                 setup.releaseNotes = ReleaseNotes::all();
                                 setup.updateController = true;
                                 setup.launchesAtLogin = true;
                             }});
    // The Focus pane with lists: an app that is not installed, sites, a reacting mode, and
    // Do Not Disturb and the calendar on.
    registry.addPaneFixture({QStringLiteral("focus-lists"), [](PaneSetup& setup) {
                                 // Each entry goes through settingValue: the bracketed ones become
                                 // lists, "true" becomes a boolean, and "hide" and the shortcut
                                 // name stay text.
                                 setup.settings
                                     << QStringLiteral("distractingApps=[org.example.Gone]")
                                     << QStringLiteral("distractingSites=[youtube.com,reddit.com]")
                                     << QStringLiteral("focusGuardMode=hide")
                                     << QStringLiteral("focusModeEnabled=true")
                                     << QStringLiteral("focusOnShortcut=Pendril Focus On")
                                     << QStringLiteral("calendarEnabled=true");
                             }});
    registry.addPaneFixture({QStringLiteral("no-desktop-id"), [](PaneSetup& setup) {
                                 setup.releaseNotes = ReleaseNotes::all();
                                 // The release notes stay, but the desktop file id is cleared.
                                 setup.desktopFileId.reset();
                             }});
}

} // namespace pendril::viewshot
