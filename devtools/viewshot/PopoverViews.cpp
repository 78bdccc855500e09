// The tray's dial and the popover's rows over an application state made for the picture: a
// temporary data folder, settings in memory and a clock that starts at the fixed moment.

#include "ViewRegistry.h"
#include "app/AppModel.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "platform/UpdaterBackend.h"
#include "shell/tray/DialGlyph.h"
#include "ui/look/Theme.h"
#include "ui/popover/ControlsView.h"
#include "ui/popover/CurrentTaskPicker.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/PhaseMenu.h"
#include "ui/popover/SessionStatusRow.h"
#include "ui/popover/TimerSection.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace pendril::viewshot {

namespace {

// A self-update framework that has found an update, for the More button's dot.
class FoundUpdate : public UpdaterBackend {
public:
    bool automaticallyChecks() const override { return true; }
    void setAutomaticallyChecks(bool /*enabled*/) override {}
    bool canCheckForUpdates() const override { return true; }
    void observeCanCheckForUpdates(std::function<void()> handler) override { handler(); }
    void checkForUpdates() override {}
};

// Holds the application state as long as the view drawn over it.
class ModelHost : public QWidget {
public:
    // The model's clock lambda reads m_now through this, so every later change to m_now (see run)
    // moves the model's time; m_now starts as one reading of the context's clock.
    explicit ModelHost(const ViewContext& context, bool updates = false)
        : m_now(context.clock())
    {
        AppEnvironment env;
        env.clock = [this] { return m_now; };
        env.defaults = std::make_shared<MemoryDefaults>();
        // The data folder sits inside m_root, which already exists here because it is declared
        // before the other members and so is built first; the whole tree goes when the
        // QTemporaryDir is destroyed with the host.
        env.dataDirectory = m_root.path() + QStringLiteral("/Pendril");
        // Only the "update" header asks for this; the factory hands the model the FoundUpdate
        // backend in place of a real one.
        if (updates) {
            env.bundle.updateSigningKey = QString();
            env.makeUpdaterBackend = [](Updater&) { return std::make_unique<FoundUpdate>(); };
        }
        m_model = std::make_unique<AppModel>(std::move(env));
        if (updates) {
            // Runs after the model exists, since the updater is reached through it.
            m_model->updater().willHandleShowingUpdate(false, false);
        }
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(16, 8, 16, 8);
    }

    AppModel& model() { return *m_model; }

    // Runs the selected phase for `seconds`, then pauses it when asked.
    void run(double seconds, bool pause = false)
    {
        // The clock moves forward between the two engine calls, so the tick sees the phase as
        // having run for the given time; 9 * 60 seconds becomes 540000 ms. A second toggle
        // afterwards is the pause.
        m_model->engine().toggle();
        m_now = m_now.addMSecs(qint64(seconds * 1000));
        m_model->engine().tick();
        if (pause) {
            m_model->engine().toggle();
        }
    }

    // A finished focus phase that ended `daysAgo` days before now.
    void addFocus(int daysAgo)
    {
        FocusSession session;
        session.id = QUuid::createUuid();
        // The session ends daysAgo days back and 600 s before that moment, and starts 3000 s (50
        // minutes) earlier; with daysAgo 0 it runs from 60 to 10 minutes before now, so today
        // counts too.
        session.end = m_now.addDays(-daysAgo).addSecs(-600);
        session.start = session.end.addSecs(-3000);
        session.plannedSeconds = 3000;
        session.actualSeconds = 3000;
        session.completed = true;
        // The model's whole list is copied, extended and set back, so earlier sessions stay in it.
        QList<FocusSession> sessions = m_model->sessions();
        sessions << session;
        m_model->setSessions(sessions);
    }

    // current indexes the model's full task list after the additions, so it must be below that
    // list's size; with a fresh model that is the index into titles. A negative value leaves the
    // current task unset.
    void addTasks(const QStringList& titles, int current = -1)
    {
        for (const QString& text : titles) {
            m_model->addTask(text);
        }
        if (current >= 0) {
            m_model->setCurrentTaskID(m_model->tasks().items().at(current).id);
        }
    }

    // Each call adds the view and then a stretch, which pushes the view to the top of the host.
    void place(QWidget* view, Qt::Alignment alignment = {})
    {
        m_layout->addWidget(view, 0, alignment);
        m_layout->addStretch(1);
    }

private:
    // Members are destroyed in reverse order, so m_model goes before m_now, which its clock reads,
    // and before the folder it stores data in.
    QTemporaryDir m_root;
    QDateTime m_now;
    std::unique_ptr<AppModel> m_model;
    QVBoxLayout* m_layout;
};

// The dial as the tray shows it: tinted with the text colour on the panel's background.
class DialView : public QWidget {
public:
    // Keeps its own copy of the state and scheme; painting never goes back to the fixture.
    DialView(const DialGlyph::State& state, ColorScheme scheme)
        : m_state(state)
        , m_scheme(scheme)
    {
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // The glyph image is made at the widget's device pixel ratio. SourceIn keeps its alpha and
        // replaces every colour with the scheme's primary colour, so only the glyph's shape is
        // left; the fill and the draw both use a square DialGlyph::points wide.
        const qreal ratio = devicePixelRatioF();
        QImage tinted = DialGlyph::image(m_state, ratio);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(0, 0, DialGlyph::points, DialGlyph::points),
                      Theme::color(Theme::Role::primary, m_scheme));
        tint.end();
        QPainter painter(this);
        painter.drawImage(QRectF(0, 0, DialGlyph::points, DialGlyph::points), tinted);
    }

private:
    DialGlyph::State m_state;
    ColorScheme m_scheme;
};

QWidget* dial(const ViewContext& context, const QString& fixture)
{
    using Style = DialGlyph::State::Style;
    // Built once on first use. A fixture missing from the table gets a default-constructed State
    // from value(). "drift" differs from "running" only in the third field.
    static const QHash<QString, DialGlyph::State> states{
        {QStringLiteral("idle"), {0.75, Style::idle, false}},
        {QStringLiteral("running"), {0.6, Style::running, false}},
        {QStringLiteral("paused"), {0.6, Style::paused, false}},
        {QStringLiteral("break"), {0.4, Style::onBreak, false}},
        {QStringLiteral("drift"), {0.6, Style::running, true}},
    };
    return new DialView(states.value(fixture), context.scheme);
}

// Every fixture except "new" gets three finished sessions, ending today, yesterday and the day
// before; "update" also builds the host with the found-update backend.
QWidget* header(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context, fixture == QLatin1String("update"));
    if (fixture != QLatin1String("new")) {
        for (int day = 0; day < 3; ++day) {
            host->addFocus(day);
        }
    }
    host->place(new HeaderView(host->model(), nullptr, [] {}));
    return host;
}

// "focus" leaves the engine's phase as the model starts it; only "longbreak" selects another.
QWidget* phaseMenu(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    if (fixture == QLatin1String("longbreak")) {
        host->model().engine().select(Phase::longBreak);
    }
    host->place(new PhaseMenu(host->model().engine()), Qt::AlignLeft);
    return host;
}

// "running" is 9 minutes into the selected phase, "paused" the same then paused, "break" a minute
// into a short break; any other name, "idle" among them, leaves the engine untouched.
void prepareTimer(ModelHost& host, const QString& fixture)
{
    if (fixture == QLatin1String("running")) {
        host.run(9 * 60);
    } else if (fixture == QLatin1String("paused")) {
        host.run(9 * 60, true);
    } else if (fixture == QLatin1String("break")) {
        host.model().engine().select(Phase::shortBreak);
        host.run(60);
    }
}

QWidget* status(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    prepareTimer(*host, fixture);
    host->place(new SessionStatusRow(host->model()));
    return host;
}

// "task" adds two tasks, makes the first current and then lays out as "running"; the other
// fixtures go straight to prepareTimer.
QWidget* timerSection(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    if (fixture == QLatin1String("task")) {
        host->addTasks({QStringLiteral("Draft the quarterly report"), QStringLiteral("Read mail")},
                       0);
    }
    prepareTimer(*host, fixture == QLatin1String("task") ? QStringLiteral("running") : fixture);
    // The section gets the context's clock, not the host's, which run has moved forward.
    auto* section = new TimerSection(host->model(), nullptr, context.clock);
    // A context without a motion object counts as motion not reduced.
    section->setReduceMotion(context.motion != nullptr && context.motion->reduceMotion());
    host->place(section, Qt::AlignHCenter);
    return host;
}

QWidget* controls(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    prepareTimer(*host, fixture);
    host->place(new ControlsView(host->model()));
    return host;
}

// "none" and any unknown fixture leave the task list empty.
QWidget* taskPicker(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    if (fixture == QLatin1String("current")) {
        host->addTasks({QStringLiteral("Draft the quarterly report")}, 0);
    } else if (fixture == QLatin1String("long")) {
        host->addTasks({QStringLiteral("Go through every comment on the design review, answer the "
                                       "open questions & file the follow-up tickets")},
                       0);
    }
    host->place(new CurrentTaskPicker(host->model()), Qt::AlignHCenter);
    return host;
}

} // namespace

// Each entry gives a view name, its fixture names, the picture size and the builder called with
// one fixture name at a time.
void registerPopoverViews(ViewRegistry& registry)
{
    registry.add({QStringLiteral("dial"),
                  {QStringLiteral("idle"), QStringLiteral("running"), QStringLiteral("paused"),
                   QStringLiteral("break"), QStringLiteral("drift")},
                  {16, 16},
                  dial});
    registry.add({QStringLiteral("header"),
                  {QStringLiteral("streak"), QStringLiteral("new"), QStringLiteral("update")},
                  {348, 44},
                  header});
    registry.add({QStringLiteral("phasemenu"),
                  {QStringLiteral("focus"), QStringLiteral("longbreak")},
                  {160, 44},
                  phaseMenu});
    // Shared by status and timersection; timersection adds its "task" fixture, and controls lists
    // no "break".
    const QStringList timerStates{QStringLiteral("idle"), QStringLiteral("running"),
                                  QStringLiteral("paused"), QStringLiteral("break")};
    registry.add({QStringLiteral("status"), timerStates, {348, 36}, status});
    registry.add({QStringLiteral("timersection"),
                  timerStates + QStringList{QStringLiteral("task")},
                  {348, 260},
                  timerSection});
    registry.add({QStringLiteral("controls"),
                  {QStringLiteral("idle"), QStringLiteral("running"), QStringLiteral("paused")},
                  {348, 56},
                  controls});
    registry.add({QStringLiteral("taskpicker"),
                  {QStringLiteral("none"), QStringLiteral("current"), QStringLiteral("long")},
                  {348, 36},
                  taskPicker});
}

} // namespace pendril::viewshot
