/*
 * Tests the backup document. PendrilBackup holds tasks, sessions, a current task and typed
 * settings, and is encoded as JSON with sorted keys. Decoding refuses oversized input first. It
 * then reads the header to decide whether the data is a backup and whether its schema is too new,
 * then reads the contents while dropping sessions that cannot be read, and finally validates them
 * in a fixed order. Each failure is thrown as a Problem, which problemOf turns into a value.
 * merged and summary are checked against tasks and sessions built by hand.
 */
#include "core/PendrilBackup.h"

#include "core/StrictJson.h"
#include "support/FailingFileSystem.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace pendril;

namespace {

// One fixed instant serves as the decoding clock and as the base of every sample time. Checks made
// relative to now therefore give the same answer on every run.
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
const Clock fixedClock = [] { return now; };

using Problem = PendrilBackup::Problem;

// A completed 25-minute session with a fresh uuid. Equal copies come only from keeping the
// returned value.
FocusSession session(const QDateTime& start, Phase phase = Phase::focus)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    s.start = start;
    s.end = start.addSecs(1500);
    s.phase = phase;
    s.plannedSeconds = 1500;
    s.actualSeconds = 1500;
    s.completed = true;
    return s;
}

TaskItem task(const QString& title)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    // Created a day before the fixed now, so it lies in the past of the decoding clock.
    item.createdAt = now.addDays(-1);
    item.estimatedPomodoros = 2;
    return item;
}

PendrilBackup makeSample()
{
    FocusSession focus = session(now.addSecs(-7200));
    focus.apps =
        QList<AppUsage>{{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 1200},
                        {AppUsage::away, QStringLiteral("Away"), 300}};
    const TaskItem first = task(QStringLiteral("Write report"));
    return PendrilBackup(QStringLiteral("1.4.2"), now, TaskList({first}),
                         {focus, session(now.addSecs(-3600), Phase::shortBreak)}, first.id,
                         {{QStringLiteral("focusMinutes"), SettingValue(qint64(25))},
                          {QStringLiteral("volume"), SettingValue(0.6)}});
}

// One document with fixed ids, so that its copies compare equal.
PendrilBackup sample()
{
    // Static so the uuids are drawn once. Calling makeSample again would give a document that
    // differs in its ids.
    static const PendrilBackup made = makeSample();
    return made;
}

QJsonObject sampleJson()
{
    // The encoded form parsed back into an object, so tests can edit single members and encode
    // again.
    return StrictJson::decode(sample().encoded()).toObject();
}

QByteArray bytes(const QJsonObject& object)
{
    // Uses Qt's own writer, so edited objects are decoded from ordinary indented JSON rather than
    // from encoded()'s output.
    return QJsonDocument(object).toJson();
}

// The problem that decoding gives, or none when the document is accepted.
std::optional<Problem> problemOf(const QByteArray& data, const Clock& at = fixedClock)
{
    // Only a Problem is caught. Any other exception propagates and fails the test.
    try {
        PendrilBackup::decode(data, at);
        return std::nullopt;
    } catch (const Problem& problem) {
        return problem;
    }
}

QString describe(const std::optional<Problem>& problem)
{
    // Comparing descriptions means a failure message shows the text of an unexpected problem.
    return problem ? problem->description() : QStringLiteral("accepted");
}

} // namespace

TEST(PendrilBackup, EncodesSortedKeysAndDecodesToAnEqualDocument)
{
    const PendrilBackup original = sample();
    const QJsonObject json = sampleJson();
    EXPECT_EQ(json.keys(), (QStringList{"appVersion", "currentTaskID", "exportedAt", "format",
                                        "schemaVersion", "sessions", "settings", "tasks"}));
    EXPECT_EQ(json.value(QLatin1StringView("format")).toString(), QStringLiteral("pendril-backup"));
    EXPECT_EQ(json.value(QLatin1StringView("schemaVersion")).toInteger(), 1);
    EXPECT_EQ(json.value(QLatin1StringView("exportedAt")).toString(),
              QStringLiteral("2025-03-14T12:00:00Z"));
    // Each setting is written as an object holding its type name and its value, so the decoded
    // setting keeps its type.
    EXPECT_EQ(json.value(QLatin1StringView("settings"))
                  .toObject()
                  .value(QLatin1StringView("focusMinutes"))
                  .toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("int")},
                           {QStringLiteral("value"), 25}}));
    EXPECT_EQ(PendrilBackup::decode(original.encoded(), fixedClock), original);

    // A document with nothing optional set. currentTaskID is left out entirely, while settings is
    // written as an empty object rather than omitted.
    PendrilBackup bare(QStringLiteral("1.0"), now, TaskList(), {}, std::nullopt, {});
    const QJsonObject bareJson = StrictJson::decode(bare.encoded()).toObject();
    EXPECT_FALSE(bareJson.contains(QLatin1StringView("currentTaskID")));
    EXPECT_EQ(bareJson.value(QLatin1StringView("settings")), QJsonValue(QJsonObject{}));
    EXPECT_EQ(PendrilBackup::decode(bare.encoded(), fixedClock), bare);

    PendrilBackup notFinite = sample();
    // A NaN setting makes encoding throw instead of producing JSON that could not be read back.
    notFinite.settings.insert(QStringLiteral("volume"), SettingValue(std::nan("")));
    EXPECT_THROW(notFinite.encoded(), JsonError);
}

TEST(PendrilBackup, RefusesAnOversizedFileBeforeParsingIt)
{
    // A valid document padded to exactly the limit is read; one byte more is refused unparsed.
    QByteArray atLimit = sample().encoded();
    // Pads with spaces up to maxFileSize, which is 52,428,800 bytes (50 × 1024 × 1024). The
    // trailing whitespace still parses.
    atLimit.append(QByteArray(PendrilBackup::maxFileSize - atLimit.size(), ' '));
    ASSERT_EQ(atLimit.size(), 52'428'800);
    EXPECT_EQ(describe(problemOf(atLimit)), describe(std::nullopt));
    // One byte more gives tooLarge, because the size check comes before any parsing.
    EXPECT_EQ(problemOf(atLimit + ' '), Problem::tooLarge());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    const LocalFileSystem disk;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sample().encoded());
    file.close();
    // The same document written to disk and read through the local file system decodes to an equal
    // backup.
    EXPECT_EQ(PendrilBackup::decodeFile(path, disk, fixedClock), sample());

    // A 5 GB file is refused from its size alone: nothing of it is read into memory.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // resize grows the file to 5 × 1024³ bytes. If the file system cannot do that, the rest of the
    // test, including the failing-read case, is skipped.
    if (!file.resize(5LL * 1024 * 1024 * 1024)) {
        GTEST_SKIP() << "no sparse files here";
    }
    file.close();
    // The Problem is caught rather than passed to problemOf, because decodeFile takes a path
    // instead of bytes.
    try {
        PendrilBackup::decodeFile(path, disk, fixedClock);
        FAIL() << "a 5 GB file was accepted";
    } catch (const Problem& problem) {
        EXPECT_EQ(problem, Problem::tooLarge());
    }

    // When reading fails, decodeFile throws FileError, not a Problem.
    test::FailingFileSystem failing;
    failing.failRead = true;
    EXPECT_THROW(PendrilBackup::decodeFile(path, failing, fixedClock), FileError);
}

TEST(PendrilBackup, HeaderDecidesWhetherItIsABackupAtAll)
{
    // schemaVersion 2 is past the current version, so newerVersion(2) is reported even though
    // tasks is garbage. The header is judged before the contents.
    QJsonObject newer = {{QStringLiteral("format"), QStringLiteral("pendril-backup")},
                         {QStringLiteral("schemaVersion"), 2},
                         {QStringLiteral("tasks"), QStringLiteral("garbage")}};
    QJsonObject wrongCase = sampleJson();
    wrongCase.insert(QStringLiteral("format"), QStringLiteral("Pendril-backup"));
    QJsonObject textVersion = sampleJson();
    textVersion.insert(QStringLiteral("schemaVersion"), QStringLiteral("1"));
    QJsonObject fractionVersion = sampleJson();
    fractionVersion.insert(QStringLiteral("schemaVersion"), 1.5);
    QJsonObject hugeVersion = sampleJson();
    hugeVersion.insert(QStringLiteral("schemaVersion"), 1e300);
    QJsonObject nullFormat = sampleJson();
    nullFormat.insert(QStringLiteral("format"), QJsonValue::Null);

    // Each case fails the header: empty or non-JSON text, an array, a missing schemaVersion, a
    // version given as text, as a fraction or as 1e300, and a format with the wrong case or null.
    const struct {
        QByteArray data;
        Problem expected;
    } cases[] = {
        {"", Problem::notABackup()},
        {"just some text", Problem::notABackup()},
        {"[1, 2]", Problem::notABackup()},
        {R"({"format": "pendril-backup"})", Problem::notABackup()},
        {bytes(textVersion), Problem::notABackup()},
        {bytes(fractionVersion), Problem::notABackup()},
        {bytes(hugeVersion), Problem::notABackup()},
        {bytes(wrongCase), Problem::notABackup()},
        {bytes(nullFormat), Problem::notABackup()},
        {bytes(newer), Problem::newerVersion(2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(problemOf(c.data), c.expected) << c.data.left(80).constData();
    }

    // Versions up to the current one go on, and the document keeps the file's number.
    for (const qint64 version : {0LL, -3LL}) {
        // 0 and -3 are not above the current version, so they decode. The number is kept as read
        // rather than raised to 1.
        QJsonObject older = sampleJson();
        older.insert(QStringLiteral("schemaVersion"), version);
        EXPECT_EQ(PendrilBackup::decode(bytes(older), fixedClock).schemaVersion, version);
    }
}

TEST(PendrilBackup, ContentsThatDoNotReadMakeItDamaged)
{
    // Each call starts from a fresh copy of the sample and removes or replaces one member.
    const auto without = [](const char* key) {
        QJsonObject object = sampleJson();
        object.remove(QLatin1StringView(key));
        return object;
    };
    const auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject object = sampleJson();
        object.insert(QLatin1StringView(key), value);
        return object;
    };
    // Sets a fractional estimate on tasks.items[0]. Each level is copied out, changed and put
    // back, because QJsonObject and QJsonArray hand out values, not references.
    QJsonObject badTask = sampleJson();
    {
        QJsonObject tasks = badTask.value(QLatin1StringView("tasks")).toObject();
        QJsonArray items = tasks.value(QLatin1StringView("items")).toArray();
        QJsonObject item = items.at(0).toObject();
        item.insert(QStringLiteral("estimatedPomodoros"), 2.5);
        items.replace(0, item);
        tasks.insert(QStringLiteral("items"), items);
        badTask.insert(QStringLiteral("tasks"), tasks);
    }
    // A setting whose type name the reader does not accept makes the whole document damaged.
    const QJsonObject unknownSetting =
        with("settings", QJsonObject{{QStringLiteral("volume"),
                                      QJsonObject{{QStringLiteral("type"), QStringLiteral("date")},
                                                  {QStringLiteral("value"), 0}}}});

    // Every case gives the same invalid("unreadable contents") problem. The cases are a required
    // member missing, sessions not an array, a date without a zone, a current task id that is not
    // a uuid, settings as an array, an unknown setting type and a task with a fractional count.
    const QJsonObject damaged[] = {
        without("tasks"),
        without("appVersion"),
        without("exportedAt"),
        without("sessions"),
        with("sessions", QJsonObject{}),
        with("sessions", QJsonValue::Null),
        with("exportedAt", QStringLiteral("2025-03-14 12:00")),
        with("currentTaskID", QStringLiteral("not-an-id")),
        with("settings", QJsonArray{}),
        unknownSetting,
        badTask,
    };
    for (const QJsonObject& object : damaged) {
        EXPECT_EQ(problemOf(bytes(object)), Problem::invalid(QStringLiteral("unreadable contents")))
            << bytes(object).left(300).constData();
    }

    // Optional members may be missing or null.
    const PendrilBackup noSettings = PendrilBackup::decode(bytes(without("settings")), fixedClock);
    // Missing settings decode as an empty map.
    EXPECT_TRUE(noSettings.settings.isEmpty());
    EXPECT_EQ(PendrilBackup::decode(bytes(with("settings", QJsonValue::Null)), fixedClock)
                  .settings.size(),
              0);
    // A null current task reads as none.
    EXPECT_EQ(PendrilBackup::decode(bytes(with("currentTaskID", QJsonValue::Null)), fixedClock)
                  .currentTaskID,
              std::nullopt);
}

TEST(PendrilBackup, DropsUnreadableSessionsAndCutsTheAppVersion)
{
    const PendrilBackup original = sample();
    QJsonObject object = sampleJson();
    QJsonArray sessions = object.value(QLatin1StringView("sessions")).toArray();
    // Without end this session cannot be read. Inserted at index 1, it is dropped and the two
    // readable sessions stay in their order.
    QJsonObject noEnd = session(now.addSecs(-600)).toJson();
    noEnd.remove(QLatin1StringView("end"));
    sessions.insert(1, noEnd);
    object.insert(QStringLiteral("sessions"), sessions);
    // Fifty characters of two code points each: the cut counts characters.
    const QString fifty = QStringLiteral("e\u0301").repeated(50);
    // fifty is 100 UTF-16 units. The expectation below is fifty.left(80), that is 80 units or
    // forty e-and-accent pairs, so the decoded version is cut to that.
    object.insert(QStringLiteral("appVersion"), fifty);

    const PendrilBackup decoded = PendrilBackup::decode(bytes(object), fixedClock);
    EXPECT_EQ(decoded.sessions, original.sessions);
    EXPECT_EQ(decoded.appVersion, fifty.left(80));
}

TEST(PendrilBackup, ValidationRulesApplyInOrder)
{
    using Change = std::function<void(PendrilBackup&)>;
    // Accessors into the copy each case edits: the first session, that session's first app, and
    // the first task.
    const auto first = [](PendrilBackup& b) -> FocusSession& { return b.sessions[0]; };
    const auto app = [](PendrilBackup& b) -> AppUsage& { return (*b.sessions[0].apps)[0]; };
    const auto firstTask = [](PendrilBackup& b) -> TaskItem& { return b.tasks.items()[0]; };
    // As the cases show, this is the earliest start that is accepted.
    const QDateTime y2k = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

    const QString times = QStringLiteral("a session with impossible times");
    const QString appTimes = QStringLiteral("a session with impossible app times");
    const QString title = QStringLiteral("a task without a valid title");
    const QString counts = QStringLiteral("a task with impossible counts");
    // An empty reason means the edited document must decode with no problem.
    const QString accepted;

    // Cases with two faults show which rule is checked first: repeated session ids before a bad
    // task, repeated task ids before bad sessions, a session's times before its apps, sessions in
    // order, and a task's title before its counts. The other cases mark the edges of each limit.
    // Starts run from 2000 to at least a day past now. actualSeconds may reach 86,400. App seconds
    // stay within range. Names, bundle ids and titles allow 300 characters, and estimates 0 to
    // 1,000 and completed counts up to 100,000 are accepted.
    const struct {
        const char* what;
        Change change;
        QString reason;
    } cases[] = {
        {"repeated session ids win over a bad task",
         [](PendrilBackup& b) {
             // Both faults at once. Only the repeated session id is reported.
             b.sessions[1].id = b.sessions[0].id;
             b.tasks.items()[0].title = QString();
         },
         QStringLiteral("repeated sessions")},
        {"repeated task ids win over bad sessions",
         [&](PendrilBackup& b) {
             // Appending a copy of the first task repeats its id.
             b.tasks.items().append(b.tasks.items()[0]);
             first(b).actualSeconds = -1;
         },
         QStringLiteral("repeated tasks")},
        {"start one second before 2000",
         [&](PendrilBackup& b) { first(b).start = y2k.addSecs(-1); }, times},
        {"start at 2000", [&](PendrilBackup& b) { first(b).start = y2k; }, accepted},
        {"start a day after now",
         [&](PendrilBackup& b) { first(b).start = first(b).end = now.addDays(1); }, accepted},
        {"start two days after now",
         [&](PendrilBackup& b) { first(b).start = first(b).end = now.addDays(2); }, times},
        {"end before start", [&](PendrilBackup& b) { first(b).end = first(b).start.addSecs(-1); },
         times},
        {"end equal to start", [&](PendrilBackup& b) { first(b).end = first(b).start; }, accepted},
        {"actual 86,400", [&](PendrilBackup& b) { first(b).actualSeconds = 86'400; }, accepted},
        {"actual 86,400.5", [&](PendrilBackup& b) { first(b).actualSeconds = 86'400.5; }, times},
        {"planned -1", [&](PendrilBackup& b) { first(b).plannedSeconds = -1; }, times},
        {"app 90,000 seconds", [&](PendrilBackup& b) { app(b).seconds = 90'000; }, appTimes},
        {"app -0.5 seconds", [&](PendrilBackup& b) { app(b).seconds = -0.5; }, appTimes},
        {"app bundle id of 301 characters",
         [&](PendrilBackup& b) { app(b).bundleID = QStringLiteral("a").repeated(301); }, appTimes},
        {"app name of 300 characters of two code points",
         [&](PendrilBackup& b) { app(b).name = QStringLiteral("e\u0301").repeated(300); },
         accepted},
        {"app name of 301 characters",
         [&](PendrilBackup& b) { app(b).name = QStringLiteral("n").repeated(301); }, appTimes},
        {"bad times win over bad apps in one session",
         [&](PendrilBackup& b) {
             // Both faults sit in one session, and its times are reported.
             first(b).actualSeconds = -1;
             app(b).seconds = 90'000;
         },
         times},
        {"sessions are checked one after the other",
         [&](PendrilBackup& b) {
             app(b).seconds = 90'000;
             // The first session's apps are bad and the second session's times are bad. The first
             // session is reported.
             b.sessions[1].end = b.sessions[1].start.addSecs(-1);
         },
         appTimes},
        {"title of three spaces",
         [&](PendrilBackup& b) { firstTask(b).title = QStringLiteral("   "); }, title},
        {"title of 301 characters",
         [&](PendrilBackup& b) { firstTask(b).title = QStringLiteral("t").repeated(301); }, title},
        {"title of 300 characters",
         [&](PendrilBackup& b) { firstTask(b).title = QStringLiteral("t").repeated(300); },
         accepted},
        {"title of 299 characters and two spaces",
         [&](PendrilBackup& b) {
             // 299 letters plus two spaces is 301 characters, so the spaces count toward the
             // length limit.
             firstTask(b).title = QStringLiteral("t").repeated(299) + QStringLiteral("  ");
         },
         title},
        {"estimate -1", [&](PendrilBackup& b) { firstTask(b).estimatedPomodoros = -1; }, counts},
        {"estimate 1,001", [&](PendrilBackup& b) { firstTask(b).estimatedPomodoros = 1'001; },
         counts},
        {"completed 100,001", [&](PendrilBackup& b) { firstTask(b).completedPomodoros = 100'001; },
         counts},
        {"estimate 1,000 and completed 100,000",
         [&](PendrilBackup& b) {
             // Both counts exactly at their maximum pass.
             firstTask(b).estimatedPomodoros = 1'000;
             firstTask(b).completedPomodoros = 100'000;
         },
         accepted},
        {"a bad title wins over bad counts",
         [&](PendrilBackup& b) {
             // An empty title and a negative count. The title is reported.
             firstTask(b).title = QString();
             firstTask(b).completedPomodoros = -1;
         },
         title},
    };
    for (const auto& c : cases) {
        PendrilBackup backup = sample();
        c.change(backup);
        // Each case edits a fresh copy of the sample and decodes its encoded form with the fixed
        // clock.
        const auto expected =
            c.reason.isEmpty() ? std::nullopt : std::optional<Problem>(Problem::invalid(c.reason));
        EXPECT_EQ(describe(problemOf(backup.encoded())), describe(expected)) << c.what;
    }

    // With a fixedClock before 2000 no session can pass; a document without sessions still can.
    const Clock early = [] { return QDateTime(QDate(1999, 6, 1), QTime(0, 0), Qt::UTC); };
    // With now at 1999-06-01, no start can be both at least 2000 and within a day of now, so the
    // sample fails on times.
    EXPECT_EQ(problemOf(sample().encoded(), early), Problem::invalid(times));
    PendrilBackup noSessions = sample();
    noSessions.sessions.clear();
    // With no sessions there is nothing to date-check, so the same early clock passes.
    EXPECT_EQ(problemOf(noSessions.encoded(), early), std::nullopt);
}

TEST(PendrilBackup, ProblemsDescribeThemselvesToTheUser)
{
    const struct {
        Problem problem;
        const char* text;
    } cases[] = {
        {Problem::newerVersion(2), "This backup was made by a newer version of Pendril. Update "
                                   "Pendril, then try again."},
        {Problem::invalid(QStringLiteral("repeated tasks")),
         "This backup is damaged (repeated tasks)."},
        {Problem::tooLarge(), "This file is too large to be a Pendril backup."},
        {Problem::notABackup(), "This file isn't a Pendril backup."},
    };
    for (const auto& c : cases) {
        // description() and what() give the same text, one as a QString and the other as a C
        // string.
        EXPECT_EQ(c.problem.description(), QString::fromUtf8(c.text));
        EXPECT_STREQ(c.problem.what(), c.text);
    }
    // Problems compare equal only when both their kind and their argument match.
    EXPECT_NE(Problem::newerVersion(2), Problem::newerVersion(3));
    EXPECT_NE(Problem::invalid(QStringLiteral("a")), Problem::invalid(QStringLiteral("b")));
    EXPECT_NE(Problem::tooLarge(), Problem::notABackup());
}

TEST(PendrilBackup, MergeAddsByIdAndTheCurrentDataWins)
{
    const QDateTime day = QDateTime(QDate(2025, 3, 10), QTime(0, 0), Qt::UTC);
    const FocusSession a = session(day.addSecs(10 * 3600));
    const FocusSession b = session(day.addSecs(12 * 3600));
    FocusSession b2 = session(day.addSecs(9 * 3600));
    b2.id = b.id;
    const FocusSession c = session(day.addSecs(11 * 3600));
    FocusSession sameStart = session(a.start);

    TaskItem current = task(QStringLiteral("Current"));
    TaskItem changed = current;
    changed.title = QStringLiteral("From the backup");
    changed.estimatedPomodoros = 9;
    TaskItem doneTask = task(QStringLiteral("Done"));
    doneTask.isDone = true;
    doneTask.completedAt = day;
    const TaskItem added = task(QStringLiteral("Added"));

    PendrilBackup backup = sample();
    backup.sessions = {b2, c, sameStart};
    backup.tasks = TaskList({changed, doneTask, added});
    const TaskList currentTasks({current});
    const PendrilBackup before = backup;

    // Current sessions a (10:00) and b (12:00); backup sessions b2 (b's id, 09:00), c (11:00) and
    // sameStart (a's start, new id).
    const PendrilBackup::Merged merged = backup.merged(currentTasks, {a, b});
    // b2 is dropped because b's id is already present and the current b wins. sameStart is kept
    // despite sharing a's start, because only ids are matched. The result runs by start, with a
    // ahead of sameStart.
    EXPECT_EQ(merged.sessions, (QList<FocusSession>{a, sameStart, c, b}));
    // changed shares current's id and is dropped. added comes before doneTask, though the backup
    // lists it after, so the done task goes last.
    EXPECT_EQ(merged.tasks, TaskList({current, added, doneTask}));
    // merged leaves the backup itself unchanged.
    EXPECT_EQ(backup, before);
}

TEST(PendrilBackup, SummaryCountsTasksAndFocusSessions)
{
    PendrilBackup backup(QStringLiteral("1.0"), now, TaskList(), {}, std::nullopt, {});
    // Zero takes the plural.
    EXPECT_EQ(backup.summary(), QStringLiteral("0 tasks \u00B7 0 sessions"));

    backup.tasks = TaskList({task(QStringLiteral("One"))});
    EXPECT_EQ(backup.summary(), QStringLiteral("1 task \u00B7 0 sessions"));

    backup.sessions = {session(now), session(now, Phase::shortBreak),
                       session(now, Phase::longBreak), session(now, Phase::shortBreak)};
    // Only focus sessions are counted: of the four sessions one is focus, which gives the singular
    // "1 session".
    EXPECT_EQ(backup.summary(), QStringLiteral("1 task \u00B7 1 session"));

    // 1,233 more of each make 1,234, printed without a thousands separator.
    for (int i = 0; i < 1233; ++i) {
        backup.tasks.items().append(task(QStringLiteral("More")));
        backup.sessions.append(session(now));
    }
    EXPECT_EQ(backup.summary(), QStringLiteral("1234 tasks \u00B7 1234 sessions"));
}
