// The statistics pane's pieces: the 14-day chart, where focus went and its rows.

#include "ViewRegistry.h"
#include "Viewshot.h"
#include "app/AppIdentity.h"
#include "core/json/StrictJson.h"
#include "core/time/DayKey.h"
#include "platform/AppCatalog.h"
#include "ui/look/Theme.h"
#include "ui/stats/DailyFocusChart.h"
#include "ui/stats/WhereFocusWent.h"

#include <QMap>
#include <QPainter>
#include <QSet>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

namespace pendril::viewshot {

namespace {

// A few installed apps with icons of their own, so rows show real icons beside generic ones.
class FixtureCatalog : public AppCatalog {
public:
    FixtureCatalog()
    {
        // Four apps get drawn icons; any other id falls back to the generic icon and has no
        // display name.
        add(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), "#3d7be0", u'T');
        add(QStringLiteral("org.gnome.Console"), QStringLiteral("Console"), "#2e3436", u'>');
        add(QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram"), "#2aa3e0", u'✈');
        add(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), "#e66000", u'F');
    }

    bool isInstalled(const QString& appID) const override { return m_apps.contains(appID); }
    std::optional<QString> displayName(const QString& appID) const override
    {
        return m_apps.contains(appID) ? std::optional(m_apps[appID].first) : std::nullopt;
    }
    QIcon icon(const QString& appID) const override
    {
        return m_apps.contains(appID) ? m_apps[appID].second : genericAppIcon();
    }
    QStringList listedApps() const override { return m_apps.keys(); }
    // No window class maps to an app, and launching always fails.
    std::optional<QString> appForWindowClass(const QString&) const override { return {}; }
    bool launch(const QString&) override { return false; }

private:
    // Draws a 56-pixel rounded square, inset 4 in a 64-pixel transparent pixmap with corner radius
    // 14, and centres a bold white 34-pixel letter in it. Inserting an id that already exists
    // replaces its entry.
    void add(const QString& id, const QString& name, const char* colour, QChar letter)
    {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QString::fromLatin1(colour)));
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
        QFont font = painter.font();
        font.setPixelSize(34);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, QString(letter));
        painter.end();
        m_apps.insert(id, {name, QIcon(pixmap)});
    }

    QMap<QString, std::pair<QString, QIcon>> m_apps;
};

// The section with the catalog and identity it reads, kept as long as the view.
class WhereFocusWentHost : public QWidget {
public:
    // Members are built in declaration order: the catalog first, then the identity given its
    // address, then the section that reads the identity. Once added to the layout, the section is
    // a child of the host and is deleted with it.
    WhereFocusWentHost()
        : m_identity(&m_catalog)
        , m_section(new WhereFocusWent(m_identity))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(28, 28, 28, 28);
        layout->addWidget(m_section);
        layout->addStretch();
    }

    WhereFocusWent& section() { return *m_section; }

private:
    FixtureCatalog m_catalog;
    AppIdentity m_identity;
    WhereFocusWent* m_section;
};

// A year of focus up to the fixed moment: the last month meets the goal every day but one,
// which a streak freeze covers, the months before it come and go, and the last two weeks carry
// what the focus guard recorded, distracting apps and a listed site among it.
QList<FocusSession> yearOfHistory(const QDateTime& now)
{
    // Seconds each app got during a session, with one site entry and one away entry among them.
    const QList<AppUsage> recorded{
        {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 780},
        {QStringLiteral("org.gnome.Console"), QStringLiteral("Console"), 360},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), 240},
        {QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram"), 60},
        {AppUsage::siteID(QStringLiteral("news.example.com")), QStringLiteral("news.example.com"),
         45},
        {QStringLiteral("com.slack.Slack"), QStringLiteral("Slack"), 30},
        {QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator"), 15},
        {AppUsage::away, QStringLiteral("Away"), 90},
    };
    // Days are counted in this fixed zone so the history does not depend on the machine's zone;
    // start times are stored in UTC.
    const QTimeZone zone("America/New_York");
    QList<FocusSession> sessions;
    const QDate today = now.toTimeZone(zone).date();
    for (int daysAgo = 365; daysAgo >= 1; --daysAgo) {
        const QDate date = today.addDays(-daysAgo);
        // A fixed pattern instead of randomness, so every drawing is the same.
        const int seed = (date.dayOfYear() * 37 + date.month() * 11) % 17;
        const bool weekend = date.dayOfWeek() >= 6;
        const bool recent = daysAgo <= 30;
        int count = recent ? 2 + seed % 3 : (weekend ? seed % 3 : seed % 6);
        if (daysAgo == 9) {
            count = 0;
        }
        for (int index = 0; index < count; ++index) {
            FocusSession session;
            session.id = QUuid::createUuid();
            // Starts fall at ten past an hour from 9 to 16; index 0 with seed 5 gives 9 + 2 =
            // 11:10.
            const int hour = 9 + (index * 2 + seed % 3) % 8;
            session.start = QDateTime(date, QTime(hour, 10), zone).toUTC();
            session.plannedSeconds = 1500;
            // Recent sessions always complete. An older one fails when (seed + index) % 6 is 0 and
            // then lasts 600 seconds instead of 1500.
            session.completed = recent || (seed + index) % 6 != 0;
            session.actualSeconds = session.completed ? 1500 : 600;
            session.end = session.start.addSecs(qint64(session.actualSeconds));
            // Days 1 to 13 carry usage. The first two apps are always kept, and the others are
            // dropped when (app + index + daysAgo) % 3 is 0; on day 1 with index 0, app 2 is
            // dropped and app 3 kept.
            if (daysAgo < 14) {
                QList<AppUsage> apps;
                for (qsizetype app = 0; app < recorded.size(); ++app) {
                    if ((app + index + daysAgo) % 3 != 0 || app < 2) {
                        apps << recorded[app];
                    }
                }
                session.apps = apps;
            }
            sessions << session;
            // A short break after each focus session, which the statistics leave out.
            FocusSession pause = session;
            pause.id = QUuid::createUuid();
            pause.phase = Phase::shortBreak;
            pause.start = session.end;
            pause.plannedSeconds = pause.actualSeconds = 300;
            pause.completed = true;
            pause.end = pause.start.addSecs(300);
            pause.apps.reset();
            sessions << pause;
        }
    }
    return sessions;
}

// The usage ids the fixtures list as distracting.
QSet<QString> fixtureDistractions()
{
    // The same three ids the year-of-history pane fixture writes into its settings.
    return {QStringLiteral("org.telegram.desktop"), QStringLiteral("com.slack.Slack"),
            AppUsage::siteID(QStringLiteral("news.example.com"))};
}

QWidget* whereFocusWent(const ViewContext& context, const QString& fixture)
{
    const QDateTime now = context.clock();
    // Each made-up session starts three hours before now on the given day back and lasts 1500
    // seconds.
    const auto session = [&now](int daysAgo, QList<AppUsage> apps) {
        FocusSession s;
        s.id = QUuid::createUuid();
        s.start = now.addDays(-daysAgo).addSecs(-3 * 3600);
        s.end = s.start.addSecs(1500);
        s.plannedSeconds = s.actualSeconds = 1500;
        s.completed = true;
        s.apps = std::move(apps);
        return s;
    };
    WhereFocusWentInputs inputs;
    inputs.now = now;
    // Days are cut in UTC with the day starting at hour 4.
    inputs.calendar = Calendar(QTimeZone::utc());
    inputs.dayStartHour = 4;
    const QString news = AppUsage::siteID(QStringLiteral("news.example.com"));
    // "nothing-recorded" and unknown fixtures match no branch and keep the inputs' own sessions
    // and distracting set.
    if (fixture == QLatin1String("fortnight")) {
        inputs.sessions = {
            session(1,
                    {{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 21000},
                     {QStringLiteral("org.gnome.Console"), QStringLiteral("Console"), 9400},
                     {QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram"), 2700},
                     {QStringLiteral("away"), QStringLiteral("Away"), 1800}}),
            session(3,
                    {{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), 5400},
                     {news, QStringLiteral("news.example.com"), 1500},
                     {QStringLiteral("pid.4242"), QStringLiteral("Unknown app"), 30},
                     {QStringLiteral("com.example.Design"), QStringLiteral("Design Studio"), 600}}),
        };
        inputs.distracting = {QStringLiteral("org.telegram.desktop"), news};
    } else if (fixture == QLatin1String("year-of-history")) {
        inputs.sessions = yearOfHistory(now);
        inputs.distracting = fixtureDistractions();
    } else if (fixture == QLatin1String("long-names")) {
        inputs.sessions = {
            session(2,
                    {{QStringLiteral("org.gnome.TextEditor"),
                      QStringLiteral("A remarkably long application name that cannot fit"), 4000},
                     {QStringLiteral("pid.7"), QStringLiteral("Two\nlines\tand a tab"), 90},
                     {QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram"), 40}}),
        };
        inputs.distracting = {QStringLiteral("org.telegram.desktop")};
    }
    auto* host = new WhereFocusWentHost;
    // The state is worked out once from the inputs and handed to the section after the host is
    // built.
    host->section().setState(WhereFocusWentState::of(inputs));
    return host;
}

QWidget* chart(const ViewContext& context, const QString& fixture)
{
    const Calendar calendar(QTimeZone::utc());
    const DayKey today(context.clock(), 4, calendar);
    QList<DayKey> days;
    // Fourteen day keys, oldest first, ending with today.
    for (int offset = -13; offset <= 0; ++offset) {
        days << today.adding(offset);
    }
    // Fourteen zero minutes and a goal of 50 are what "empty" and unknown fixtures draw; each
    // fixture list also has fourteen values, one per day.
    QList<qint64> minutes(days.size(), 0);
    qint64 goal = 50;
    if (fixture == QLatin1String("fortnight")) {
        minutes = {35, 60, 0, 75, 50, 25, 0, 0, 90, 55, 48, 110, 20, 5};
    } else if (fixture == QLatin1String("goal-above")) {
        minutes = {35, 60, 0, 75, 50, 25, 0, 0, 90, 55, 48, 110, 20, 5};
        // 240 is above every day of this list, whose largest value is 110.
        goal = 240;
    } else if (fixture == QLatin1String("long-days")) {
        minutes = {180, 240, 310, 0, 95, 400, 260, 0, 0, 150, 200, 2, 1, 330};
        goal = 120;
    }
    auto* view = new DailyFocusChart;
    view->setData(days, minutes, goal);
    return padded(view, 28);
}

} // namespace

void registerStatsViews(ViewRegistry& registry)
{
    // The chart and the section share a width but not a height.
    registry.add({QStringLiteral("daily-focus-chart"),
                  {QStringLiteral("fortnight"), QStringLiteral("empty"),
                   QStringLiteral("goal-above"), QStringLiteral("long-days")},
                  QSize(660, 236),
                  chart});
    registry.add({QStringLiteral("where-focus-went"),
                  {QStringLiteral("fortnight"), QStringLiteral("nothing-recorded"),
                   QStringLiteral("long-names"), QStringLiteral("year-of-history")},
                  QSize(660, 330),
                  whereFocusWent});
    registry.addPaneFixture(
        {QStringLiteral("year-of-history"), [](PaneSetup& setup) {
             // The pane's sessions file is built from fixedNow(), not from a view context's clock.
             setup.dataFiles.insert(QStringLiteral("sessions.json"),
                                    StrictJson::encode(yearOfHistory(fixedNow())));
             setup.settings << QStringLiteral("distractingApps=[org.telegram.desktop,"
                                              "com.slack.Slack]")
                            << QStringLiteral("distractingSites=[news.example.com]");
         }});
}

} // namespace pendril::viewshot
