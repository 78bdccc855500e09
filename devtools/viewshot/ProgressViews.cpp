// The heat map and its legend, the statistic blocks, and the popover's progress pieces, each
// with the states worth looking at as fixtures.

#include "ViewRegistry.h"
#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "core/storage/MemoryDefaults.h"
#include "core/time/DayKey.h"
#include "music/MusicController.h"
#include "platform/AudioOutput.h"
#include "platform/ExternalPlayer.h"
#include "platform/Scheduler.h"
#include "ui/look/HeatmapLegend.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/StatBlock.h"
#include "ui/popover/MusicRow.h"
#include "ui/popover/SessionNote.h"
#include "ui/progress/ProgressTab.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pendril::viewshot {

namespace {

// A made-up history ending today: a twelve-day streak with one frozen day in it, and a
// scattering of older days in every shade.
HeatmapView::Fields heatmapFields(const ViewContext& context, const QString& fixture)
{
    // Without the "year" fixture the fields keep their own defaults for weeks, gap, width and
    // cell.
    HeatmapView::Fields fields;
    fields.today = DayKey(context.clock(), 4, fields.calendar);
    if (fixture == QLatin1String("year")) {
        fields.weeks = 53;
        fields.gap = 2.5;
        fields.width = 700;
        // The cell is the width left for 53 columns less one gap, clamped to 7..13: (700 - 30 +
        // 2.5) / 53 - 2.5 = 10.19, floored to 10.
        fields.cell = std::min(std::max(std::floor((700 - 30 + 2.5) / 53 - 2.5), 7.0), 13.0);
    }
    // Returns before any minutes or frozen days are set, so the map draws with no history.
    if (fixture == QLatin1String("empty")) {
        return fields;
    }
    const int span = fields.weeks * 7;
    // Starting at 13 keeps the scattered days clear of the twelve-day streak and today. The value
    // runs from -30 to 109; back 13 gives 481 % 140 - 30 = 31 minutes, while back 15 is dropped
    // because it is a multiple of 5.
    for (int back = 13; back < span; ++back) {
        // A fixed pattern, so every run draws the same picture.
        const int minutes = (back * 37) % 140 - 30;
        if (minutes > 0 && back % 5 != 0) {
            fields.minutesByDay[fields.today.adding(-back)] = minutes;
        }
    }
    for (int back = 1; back <= 12; ++back) {
        // Streak days get 45 to 114 minutes (back 1 gives 45 + 23 = 68); back 4 gets 0, and the
        // next line marks it frozen.
        fields.minutesByDay[fields.today.adding(-back)] = back == 4 ? 0 : 45 + (back * 23) % 70;
    }
    fields.frozenDays = {fields.today.adding(-4)};
    fields.minutesByDay[fields.today] = 20;
    return fields;
}

QWidget* heatmap(const ViewContext& context, const QString& fixture)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new HeatmapView(heatmapFields(context, fixture), panel));
    // Only the year view gets a legend, aligned right under the map.
    if (fixture == QLatin1String("year")) {
        auto* legend = new HeatmapLegend(panel);
        layout->addWidget(legend, 0, Qt::AlignRight);
    }
    layout->addStretch();
    return panel;
}

QWidget* statBlocks()
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(24);
    layout->addWidget(new StatBlock(QStringLiteral("flame.fill"), QStringLiteral("12"),
                                    QStringLiteral("Current streak"), true, panel));
    layout->addWidget(new StatBlock(QStringLiteral("trophy"), QStringLiteral("31"),
                                    QStringLiteral("Best streak"), false, panel));
    layout->addWidget(new StatBlock(QStringLiteral("scope"), QStringLiteral("87%"),
                                    QStringLiteral("Focus score"), false, panel));
    layout->addStretch();
    return panel;
}

// Silent stand-ins for the sound output and the outside players: the music controller believes
// it plays, and nothing reaches the speakers or another program.
class SilentOutput : public AudioOutput {
public:
    // Answers the sample-rate question at once, inside the call, with 48000.
    void askDeviceSampleRate(RateAnswer answer) override { answer(48000); }
    void setSource(double, Render) override {}
    // start marks the output running and calls onStarted with no value, if one is set; stop clears
    // the flag, and nothing is ever rendered.
    void start() override
    {
        m_running = true;
        if (onStarted) {
            onStarted(std::nullopt);
        }
    }
    bool isRunning() const override { return m_running; }
    void stop() override { m_running = false; }
    void setVolume(float) override {}

private:
    bool m_running = false;
};

class SilentPlayer : public ExternalPlayer {
public:
    // Reports itself installed, and every other call does nothing.
    bool isInstalled() const override { return true; }
    void open() override {}
    void play(const std::optional<QString>&) override {}
    void pause() override {}
};

// Only the music controller is real; the focus services are absent.
class MusicOnly : public FocusAids {
public:
    // m_scheduler is declared before m_music, so it already exists when the controller is given a
    // reference to it. The output factory makes a new silent output on each call, and the two
    // outside players are separate silent ones.
    explicit MusicOnly(AppSettings& settings)
        : m_scheduler(makeSystemScheduler())
        , m_music(
              settings, *m_scheduler, [] { return std::make_unique<SilentOutput>(); },
              std::make_unique<SilentPlayer>(), std::make_unique<SilentPlayer>())
    {
    }
    void focusStarted() override {}
    void focusPaused() override {}
    // Every focus-service query answers with nothing or false, and the calendar's done callback
    // runs at once.
    std::optional<QList<AppUsage>> finishFocus() override { return std::nullopt; }
    void focusGuardSettingsChanged() override {}
    void snooze(double) override {}
    std::optional<Drift> drifting() const override { return std::nullopt; }
    void setFocusMode(bool) override {}
    void refreshCalendar() override {}
    void afterCalendarRefresh(std::function<void()> done) override { done(); }
    std::optional<Event> nextEvent() const override { return std::nullopt; }
    bool calendarHasAccess() const override { return false; }
    void enableCalendar() override {}
    void disableCalendar() override {}
    // Only the music calls reach the real controller.
    void playMusic() override { m_music.play(); }
    void pauseMusic() override { m_music.pause(); }
    void syncMusicSettings() override { m_music.syncSettings(); }
    MusicController* music() override { return &m_music; }

private:
    std::unique_ptr<Scheduler> m_scheduler;
    MusicController m_music;
};

// An application model on an empty temporary data folder and in-memory settings, at the
// context's moment, kept alive as long as the view it hosts.
class ModelHost : public QWidget {
public:
    // The model reads the context's clock directly, so its time never advances. Sessions are set
    // only when some were given.
    explicit ModelHost(const ViewContext& context, const QList<FocusSession>& sessions = {})
    {
        AppEnvironment env;
        env.clock = context.clock;
        env.defaults = std::make_shared<MemoryDefaults>();
        env.dataDirectory = m_data.path() + QStringLiteral("/Pendril");
        env.makeFocusAids = [](AppSettings& settings) {
            return std::make_unique<MusicOnly>(settings);
        };
        m_model = std::make_unique<AppModel>(std::move(env));
        if (!sessions.isEmpty()) {
            m_model->setSessions(sessions);
        }
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    AppModel& model() { return *m_model; }
    // Fills the popover's surface behind the view, where a view alone may draw nothing at all.
    void fillSurface() { m_fillSurface = true; }
    // Outlines a child whose look is blank, so the picture still shows where it sits.
    void outline(QWidget* child) { m_outlined = child; }
    // Each call resets both side margins, so the last call's inset wins.
    void place(QWidget* view, int sideInset = 0, Qt::Alignment alignment = {})
    {
        m_layout->setContentsMargins(sideInset, 0, sideInset, 0);
        m_layout->addWidget(view, 0, alignment);
    }

protected:
    // Draws only behind the children: the surface fill, then a dotted line on the outlined child's
    // geometry, inset half a pixel so the 1-pixel line lands on whole pixels. Colours follow
    // Theme::scheme(), not the context's scheme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_fillSurface) {
            painter.fillRect(rect(), Theme::color(Theme::Role::surface, Theme::scheme()));
        }
        if (m_outlined != nullptr) {
            painter.setPen(
                QPen(Theme::color(Theme::Role::tertiary, Theme::scheme()), 1, Qt::DotLine));
            painter.drawRect(QRectF(m_outlined->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    bool m_fillSurface = false;
    QWidget* m_outlined = nullptr;
    QTemporaryDir m_data;
    std::unique_ptr<AppModel> m_model;
    QVBoxLayout* m_layout;
};

// Planned and actual seconds are both the full length, so 35 minutes gives 2100 seconds ending at
// end.
FocusSession focusAt(const QDateTime& end, double minutes)
{
    FocusSession session;
    session.id = QUuid::createUuid();
    session.start = end.addSecs(qint64(-minutes * 60));
    session.end = end;
    session.plannedSeconds = minutes * 60;
    session.actualSeconds = minutes * 60;
    session.completed = true;
    return session;
}

// A streak of twelve days before today, 35 minutes so far today, and older scattered days.
QList<FocusSession> progressHistory(const ViewContext& context)
{
    // Streak days run 50 to 109 minutes (back 1 gives 50 + 17 = 67). Day 13 stays empty and days
    // 14 to 125 use the heatmap's pattern, so back 14 gives 518 % 140 - 30 = 68.
    const QDateTime now = context.clock();
    QList<FocusSession> sessions;
    for (int back = 1; back <= 12; ++back) {
        sessions << focusAt(now.addDays(-back), 50 + (back * 17) % 60);
    }
    for (int back = 14; back < 126; ++back) {
        const int minutes = (back * 37) % 140 - 30;
        if (minutes > 0 && back % 5 != 0) {
            sessions << focusAt(now.addDays(-back), minutes);
        }
    }
    // Today's one session ends 10 minutes before now.
    sessions << focusAt(now.addSecs(-600), 35);
    return sessions;
}

QWidget* progress(const ViewContext& context)
{
    auto* host = new ModelHost(context, progressHistory(context));
    // Set after the model is built and before the tab is made from it.
    host->model().settings().setFocusGuardMode(FocusGuardMode::off);
    host->place(new ProgressTab(host->model(), context.clock));
    return host;
}

// One input set per note kind, at the context's moment.
SessionNoteInputs noteInputs(const QString& fixture, const QDateTime& now)
{
    // Every fixture starts from 25 minutes remaining; "none" and unknown names change nothing
    // else.
    SessionNoteInputs inputs;
    inputs.now = now;
    inputs.remaining = 25 * 60;
    if (fixture == QLatin1String("drift")) {
        inputs.driftAppName = QStringLiteral("Solitaire");
    } else if (fixture == QLatin1String("dnd-setup")) {
        inputs.focusModeEnabled = true;
        inputs.focusModeProblem = QStringLiteral("Choose shortcuts");
    } else if (fixture == QLatin1String("dnd-failed")) {
        inputs.focusModeEnabled = true;
        inputs.focusModeLastError = QStringLiteral("The shortcut failed");
        inputs.isIdle = false;
        inputs.isRunning = true;
    } else if (fixture == QLatin1String("meeting")) {
        inputs.nextEvent =
            SessionNoteInputs::Event{QStringLiteral("Design review"), now.addSecs(20 * 60)};
    } else if (fixture == QLatin1String("meeting-running")) {
        inputs.nextEvent =
            SessionNoteInputs::Event{QStringLiteral("Standup"), now.addSecs(15 * 60)};
        inputs.isIdle = false;
        inputs.isRunning = true;
    } else if (fixture == QLatin1String("long")) {
        // The title holds markup-like text, a literal %1 and an ampersand, so the picture shows
        // how the note renders them.
        inputs.nextEvent = SessionNoteInputs::Event{
            QStringLiteral(
                "<img src=x> %1 & co: quarterly planning with the whole team and guests"),
            now.addSecs(40 * 60)};
    } else if (fixture == QLatin1String("score")) {
        // Usage is in seconds; only the second app's id is in the distracting set.
        inputs.lastUsage =
            QList<AppUsage>{{QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail"), 1500},
                            {QStringLiteral("org.games"), QStringLiteral("Solitaire"), 214}};
        inputs.distractingSet = {QStringLiteral("org.games")};
    }
    return inputs;
}

QWidget* note(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    // Filled because the note may draw nothing, as with "none", which also gets the outline.
    host->fillSurface();
    auto* line = new SessionNote(host->model(), context.clock);
    // The fixture name is copied into the lambda, and the inputs are rebuilt for whatever moment
    // the note asks about.
    line->setInputSource([fixture](const QDateTime& now) { return noteInputs(fixture, now); });
    host->place(line, 16, Qt::AlignVCenter);
    if (fixture == QLatin1String("none")) {
        host->outline(line);
    }
    return host;
}

QWidget* music(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    AppSettings& settings = host->model().settings();
    // "rain" and "playing" keep the settings the model starts with.
    if (fixture == QLatin1String("white")) {
        settings.setAmbientSound(AmbientSound::white);
    } else if (fixture == QLatin1String("appleMusic")) {
        settings.setMusicSource(MusicSource::appleMusic);
    } else if (fixture == QLatin1String("spotify")) {
        settings.setMusicSource(MusicSource::spotify);
    } else if (fixture == QLatin1String("none")) {
        settings.setMusicSource(MusicSource::none);
    }
    auto* row = new MusicRow(host->model());
    host->place(row, 16, Qt::AlignVCenter);
    // Playback starts after the row exists and goes to the silent output.
    if (fixture == QLatin1String("playing")) {
        host->model().music()->play();
    }
    return host;
}

} // namespace

void registerProgressViews(ViewRegistry& registry)
{
    // The progress view and the stat blocks have one fixture each and ignore its name.
    registry.add({QStringLiteral("progress"),
                  {QStringLiteral("normal")},
                  {348, 260},
                  [](const ViewContext& context, const QString&) { return progress(context); }});
    registry.add(
        {QStringLiteral("note"),
         {QStringLiteral("score"), QStringLiteral("drift"), QStringLiteral("dnd-setup"),
          QStringLiteral("dnd-failed"), QStringLiteral("meeting"),
          QStringLiteral("meeting-running"), QStringLiteral("long"), QStringLiteral("none")},
         {348, 28},
         note});
    registry.add({QStringLiteral("music"),
                  {QStringLiteral("rain"), QStringLiteral("white"), QStringLiteral("playing"),
                   QStringLiteral("appleMusic"), QStringLiteral("spotify"), QStringLiteral("none")},
                  {348, 50},
                  music});
    registry.add({QStringLiteral("heatmap"),
                  {QStringLiteral("streak12"), QStringLiteral("empty"), QStringLiteral("year")},
                  // Wide enough for the year; the popover's 18 weeks take the left 348.
                  {732, 150},
                  heatmap});
    registry.add({QStringLiteral("statblock"),
                  {QStringLiteral("normal")},
                  {348, 64},
                  [](const ViewContext&, const QString&) { return statBlocks(); }});
}

} // namespace pendril::viewshot
