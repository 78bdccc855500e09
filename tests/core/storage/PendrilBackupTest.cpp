/*
 * Tests that PendrilBackup writes its document as strict JSON with sorted keys and reads it back
 * to an equal value. They also check that decoding refuses oversized files before parsing and
 * sorts failures into not-a-backup, newer-version, damaged and too-large problems, that validation
 * rules apply in a fixed order, that merging works by id, and what the summary counts. The helpers
 * build one sample document once and edit single members of its JSON text through
 * test::withMember. Decoding is turned into an optional Problem, so each case compares by value
 * against a fixed clock.
 */
#include "core/storage/PendrilBackup.h"

#include "core/json/StrictJson.h"
#include "support/FailingFileSystem.h"
#include "support/JsonEdit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace pendril;

namespace {

// The tasks of a backup as a plain list, for documents that break the task list's rules on
// purpose; written back when it goes away (or on apply()).
struct RawTasks {
    // Copies the items out so a test can change them freely, including into duplicates. The backup
    // sees the change only when apply() rebuilds a TaskList from them.
    explicit RawTasks(PendrilBackup& backup)
        : backup(backup)
        , items(backup.tasks.items())
    {
    }
    // Writing back in the destructor lets a temporary such as RawTasks(b).items[0].title = x take
    // effect at the end of that one statement. Several such statements in a row therefore each
    // build on the previous result.
    ~RawTasks() { apply(); }
    // Copying is refused so that two holders can't each write the list back when they go away,
    // with the later one overwriting the earlier.
    RawTasks(const RawTasks&) = delete;
    RawTasks& operator=(const RawTasks&) = delete;
    // May run more than once, once explicitly and again in the destructor. Each run rebuilds from
    // the current items, so a repeat call only writes the same list again.
    void apply() { backup.tasks = TaskList(items); }

    PendrilBackup& backup;
    QList<TaskItem> items;
};

// Every decode here uses this instant as "now", so rules about times relative to now give the same
// verdict on each run.
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
const Clock fixedClock = [] { return now; };

using Problem = PendrilBackup::Problem;

// Builds a completed session of 1500 seconds whose planned and actual durations both match end
// minus start. Each call draws a fresh id, so two calls never compare equal.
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

// Created one day before now with an estimate of 2, which is inside the count limits tested below.
TaskItem task(const QString& title)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    item.createdAt = now.addDays(-1);
    item.estimatedPomodoros = 2;
    return item;
}

// Sessions start two hours and one hour before now, the first with app usage that includes the
// away entry. The current task is the single task, and the settings hold one integer and one
// double so the encoding test can see both kinds.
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
    // Built once, because session() and task() draw random ids. Returning copies of this one value
    // makes every call compare equal.
    static const PendrilBackup made = makeSample();
    return made;
}

QByteArray sampleJson()
{
    return sample().encoded();
}

std::string_view view(const QByteArray& bytes)
{
    // Uses the array's size rather than stopping at a zero byte.
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The sample document with one member replaced, or removed when `value` is none.
QByteArray with(const char* key, std::optional<std::string_view> value)
{
    return test::withMember(sampleJson(), key, value);
}

QByteArray without(const char* key)
{
    return with(key, std::nullopt);
}

// Keeps the order in which members appear in the text, which lets the first test check the key
// order that encoding produces.
QStringList keysOf(const JsonValue& object)
{
    QStringList keys;
    for (const JsonValue::Member& member : object.members()) {
        keys.append(member.keyText());
    }
    return keys;
}

// The problem that decoding gives, or none when the document is accepted.
std::optional<Problem> problemOf(const QByteArray& data, const Clock& at = fixedClock)
{
    // The decoded value is thrown away; only whether a Problem is thrown matters. Any other
    // exception type passes out to the test.
    try {
        PendrilBackup::decode(data, at);
        return std::nullopt;
    } catch (const Problem& problem) {
        return problem;
    }
}

QString describe(const std::optional<Problem>& problem)
{
    // Compared as text so that a failing EXPECT_EQ prints a readable message.
    return problem ? problem->description() : QStringLiteral("accepted");
}

} // namespace

TEST(PendrilBackup, EncodesSortedKeysAndDecodesToAnEqualDocument)
{
    const PendrilBackup original = sample();
    const JsonValue json = StrictJson::decode(sampleJson());
    // Keys come out in alphabetical order. currentTaskID is present because the sample has a
    // current task.
    EXPECT_EQ(keysOf(json), (QStringList{"appVersion", "currentTaskID", "exportedAt", "format",
                                         "schemaVersion", "sessions", "settings", "tasks"}));
    EXPECT_EQ(json.find("format")->string(), QStringLiteral("pendril-backup"));
    EXPECT_EQ(json.find("schemaVersion")->integer(), 1);
    EXPECT_EQ(json.find("exportedAt")->string(), QStringLiteral("2025-03-14T12:00:00Z"));
    // Each setting is written as a type and value pair, so 25 stays an integer and 0.6 a double on
    // the way back.
    EXPECT_TRUE(sampleJson().contains(R"(
    "settings": {
        "focusMinutes": {
            "type": "int",
            "value": 25
        },
        "volume": {
            "type": "double",
            "value": 0.6
        }
    },
)")) << sampleJson().constData();
    EXPECT_EQ(PendrilBackup::decode(original.encoded(), fixedClock), original);

    // Without a current task the member is left out rather than written as null, and empty
    // settings still appear as an empty object.
    PendrilBackup bare(QStringLiteral("1.0"), now, TaskList(), {}, std::nullopt, {});
    const JsonValue bareJson = StrictJson::decode(bare.encoded());
    EXPECT_FALSE(bareJson.find("currentTaskID"));
    EXPECT_TRUE(bare.encoded().contains("\n    \"settings\": {},\n"));
    EXPECT_EQ(PendrilBackup::decode(bare.encoded(), fixedClock), bare);

    // Setting names in code-point order, which above U+D7FF is not the map's UTF-16 order.
    PendrilBackup unusualNames = bare;
    // U+E000 is the single UTF-16 unit 0xE000. U+1F600 is a surrogate pair starting at 0xD83D, so
    // UTF-16 order puts it first, while code-point order puts U+E000 first. The two byte strings
    // checked are their UTF-8 forms.
    unusualNames.settings.insert(QString(QChar(0xE000)), SettingValue(true));
    unusualNames.settings.insert(QString::fromUtf16(u"\U0001F600"), SettingValue(false));
    const QByteArray unusualText = unusualNames.encoded();
    EXPECT_LT(unusualText.indexOf("\xEE\x80\x80"), unusualText.indexOf("\xF0\x9F\x98\x80"));
    EXPECT_EQ(PendrilBackup::decode(unusualText, fixedClock), unusualNames);

    // A title that begins with U+FEFF, or is nothing else, comes back whole, so the backup
    // still passes the title rule.
    for (const char16_t* title : {u"\uFEFFWrite", u"\uFEFF"}) {
        PendrilBackup marked = bare;
        marked.tasks = TaskList({task(QStringView(title).toString())});
        EXPECT_EQ(PendrilBackup::decode(marked.encoded(), fixedClock), marked);
    }

    PendrilBackup notFinite = sample();
    notFinite.settings.insert(QStringLiteral("volume"), SettingValue(std::nan("")));
    // A NaN volume has no JSON number form, so encoding throws instead of writing it.
    EXPECT_THROW(notFinite.encoded(), JsonError);
}

TEST(PendrilBackup, RefusesAnOversizedFileBeforeParsingIt)
{
    // A valid document padded to exactly the limit is read; one byte more is refused unparsed.
    QByteArray atLimit = sample().encoded();
    // Trailing spaces are allowed JSON whitespace, so the padded document still parses. The assert
    // pins the limit at 50 × 1024 × 1024 bytes.
    atLimit.append(QByteArray(PendrilBackup::maxFileSize - atLimit.size(), ' '));
    ASSERT_EQ(atLimit.size(), 52'428'800);
    EXPECT_EQ(describe(problemOf(atLimit)), describe(std::nullopt));
    // One byte over gives tooLarge, not a parse error.
    EXPECT_EQ(problemOf(atLimit + ' '), Problem::tooLarge());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    const LocalFileSystem disk;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sample().encoded());
    file.close();
    EXPECT_EQ(PendrilBackup::decodeFile(path, disk, fixedClock), sample());

    // A 5 GB file is refused from its size alone: nothing of it is read into memory.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Resizing without writing makes a sparse file. Where the file system can't do that, the rest
    // of the test, including the failing-read check, is skipped.
    if (!file.resize(5LL * 1024 * 1024 * 1024)) {
        GTEST_SKIP() << "no sparse files here";
    }
    file.close();
    try {
        PendrilBackup::decodeFile(path, disk, fixedClock);
        FAIL() << "a 5 GB file was accepted";
    } catch (const Problem& problem) {
        EXPECT_EQ(problem, Problem::tooLarge());
    }

    test::FailingFileSystem failing;
    failing.failRead = true;
    // A read failure from the file system comes out as FileError rather than as a Problem.
    EXPECT_THROW(PendrilBackup::decodeFile(path, failing, fixedClock), FileError);
}

TEST(PendrilBackup, HeaderDecidesWhetherItIsABackupAtAll)
{

    const struct {
        QByteArray data;
        Problem expected;
    } cases[] = {
        {"", Problem::notABackup()},
        {"just some text", Problem::notABackup()},
        {"[1, 2]", Problem::notABackup()},
        {R"({"format": "pendril-backup"})", Problem::notABackup()},
        {with("schemaVersion", R"("1")"), Problem::notABackup()},
        {with("schemaVersion", "1.5"), Problem::notABackup()},
        {with("schemaVersion", "1e300"), Problem::notABackup()},
        {with("format", R"("Pendril-backup")"), Problem::notABackup()},
        {with("format", "null"), Problem::notABackup()},
        {R"({"format": "pendril-backup", "schemaVersion": 2, "tasks": "garbage"})",
         Problem::newerVersion(2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(problemOf(c.data), c.expected) << c.data.left(80).constData();
    }

    // Versions up to the current one go on, and the document keeps the file's number.
    for (const qint64 version : {0LL, -3LL}) {
        const QByteArray older = with("schemaVersion", std::to_string(version));
        EXPECT_EQ(PendrilBackup::decode(older, fixedClock).schemaVersion, version);
    }
}

TEST(PendrilBackup, ContentsThatDoNotReadMakeItDamaged)
{
    const TaskItem firstTask = sample().tasks.items()[0];
    // A fractional estimate nested inside tasks.items shows that a type error deep in the task
    // list makes the whole document damaged.
    const QByteArray badItem =
        test::withMember(StrictJson::encode(firstTask), "estimatedPomodoros", "2.5");
    const QByteArray badTasks = test::withMember(StrictJson::encode(sample().tasks), "items",
                                                 view(test::arrayOf({badItem})));

    const QByteArray damaged[] = {
        without("tasks"),
        without("appVersion"),
        without("exportedAt"),
        without("sessions"),
        with("sessions", "{}"),
        with("sessions", "null"),
        with("exportedAt", R"("2025-03-14 12:00")"),
        with("currentTaskID", R"("not-an-id")"),
        with("settings", "[]"),
        with("settings", R"({"volume": {"type": "date", "value": 0}})"),
        with("tasks", view(badTasks)),
    };
    for (const QByteArray& data : damaged) {
        EXPECT_EQ(problemOf(data), Problem::invalid(QStringLiteral("unreadable contents")))
            << data.left(300).constData();
    }

    // Optional members may be missing or null.
    const PendrilBackup noSettings = PendrilBackup::decode(without("settings"), fixedClock);
    EXPECT_TRUE(noSettings.settings.isEmpty());
    // A null settings member reads as empty, just like a missing one.
    EXPECT_EQ(PendrilBackup::decode(with("settings", "null"), fixedClock).settings.size(), 0);
    EXPECT_EQ(PendrilBackup::decode(with("currentTaskID", "null"), fixedClock).currentTaskID,
              std::nullopt);
}

TEST(PendrilBackup, DropsUnreadableSessionsAndCutsTheAppVersion)
{
    const PendrilBackup original = sample();
    // A session without an end can't be read; it is dropped while the other two are kept in their
    // order.
    const QByteArray noEnd =
        test::withMember(StrictJson::encode(session(now.addSecs(-600))), "end", std::nullopt);
    const QByteArray sessions = test::arrayOf({StrictJson::encode(original.sessions[0]), noEnd,
                                               StrictJson::encode(original.sessions[1])});
    // Fifty characters of two code points each: the cut counts characters.
    const QString fifty = QStringLiteral("e\u0301").repeated(50);
    // The combining accent is written as raw UTF-8 inside the JSON string, without an escape.
    const QByteArray fiftyText = '"' + fifty.toUtf8() + '"';
    const QByteArray document =
        test::withMember(with("sessions", view(sessions)), "appVersion", view(fiftyText));

    const PendrilBackup decoded = PendrilBackup::decode(document, fixedClock);
    EXPECT_EQ(decoded.sessions, original.sessions);
    // The expected value is the first 80 of the string's 100 UTF-16 units, which here ends on a
    // whole e-and-accent pair.
    EXPECT_EQ(decoded.appVersion, fifty.left(80));
}

TEST(PendrilBackup, ValidationRulesApplyInOrder)
{
    using Change = std::function<void(PendrilBackup&)>;
    // Returns a reference so each case edits the backup's own first session in place.
    const auto first = [](PendrilBackup& b) -> FocusSession& { return b.sessions[0]; };
    // A session's app list is a value: an entry changes by a new list.
    const auto app = [](PendrilBackup& b, const std::function<void(AppUsage&)>& change) {
        // The app list is reached through -> and assigned whole, so an entry is changed on a copy
        // that then replaces the list.
        QList<AppUsage> apps = b.sessions[0].apps->toList();
        change(apps[0]);
        b.sessions[0].apps = apps;
    };
    const QDateTime y2k = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

    const QString times = QStringLiteral("a session with impossible times");
    const QString appTimes = QStringLiteral("a session with impossible app times");
    const QString title = QStringLiteral("a task without a valid title");
    const QString counts = QStringLiteral("a task with impossible counts");
    // An empty reason stands for a document that is accepted.
    const QString accepted;

    const struct {
        const char* what;
        Change change;
        QString reason;
    } cases[] = {
        {"repeated session ids win over a bad task",
         [](PendrilBackup& b) {
             // Repeated session ids are reported before any task check, so the empty title never
             // gets its turn.
             b.sessions[1].id = b.sessions[0].id;
             RawTasks(b).items[0].title = QString();
         },
         QStringLiteral("repeated sessions")},
        {"repeated task ids win over bad sessions",
         [&](PendrilBackup& b) {
             // Appending the same item again repeats its id, which TaskList would otherwise
             // refuse.
             RawTasks(b).items.append(b.tasks.items()[0]);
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
        {"end a day after now", [&](PendrilBackup& b) { first(b).end = now.addDays(1); }, accepted},
        {"end two days after now", [&](PendrilBackup& b) { first(b).end = now.addDays(2); }, times},
        {"end in 9999",
         [&](PendrilBackup& b) {
             first(b).end = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
         },
         times},
        {"actual 86,400", [&](PendrilBackup& b) { first(b).actualSeconds = 86'400; }, accepted},
        {"actual 86,400.5", [&](PendrilBackup& b) { first(b).actualSeconds = 86'400.5; }, times},
        {"planned -1", [&](PendrilBackup& b) { first(b).plannedSeconds = -1; }, times},
        {"app 90,000 seconds",
         [&](PendrilBackup& b) { app(b, [](AppUsage& a) { a.seconds = 90'000; }); }, appTimes},
        {"app -0.5 seconds",
         [&](PendrilBackup& b) { app(b, [](AppUsage& a) { a.seconds = -0.5; }); }, appTimes},
        {"app bundle id of 301 characters",
         [&](PendrilBackup& b) {
             app(b, [](AppUsage& a) { a.bundleID = QStringLiteral("a").repeated(301); });
         },
         appTimes},
        {"app name of 300 characters of two code points",
         [&](PendrilBackup& b) {
             // Accepted although it is 600 UTF-16 units long, so the name limit counts characters,
             // not units; 301 single-unit characters are refused.
             app(b, [](AppUsage& a) { a.name = QStringLiteral("e\u0301").repeated(300); });
         },
         accepted},
        {"app name of 301 characters",
         [&](PendrilBackup& b) {
             app(b, [](AppUsage& a) { a.name = QStringLiteral("n").repeated(301); });
         },
         appTimes},
        {"bad times win over bad apps in one session",
         [&](PendrilBackup& b) {
             // Within one session the time checks run before the app checks.
             first(b).actualSeconds = -1;
             app(b, [](AppUsage& a) { a.seconds = 90'000; });
         },
         times},
        {"sessions are checked one after the other",
         [&](PendrilBackup& b) {
             // The first session's bad app is reported before the second session's bad end.
             app(b, [](AppUsage& a) { a.seconds = 90'000; });
             b.sessions[1].end = b.sessions[1].start.addSecs(-1);
         },
         appTimes},
        {"title of three spaces",
         [&](PendrilBackup& b) { RawTasks(b).items[0].title = QStringLiteral("   "); }, title},
        {"title of 301 characters",
         [&](PendrilBackup& b) { RawTasks(b).items[0].title = QStringLiteral("t").repeated(301); },
         title},
        {"title of 300 characters",
         [&](PendrilBackup& b) { RawTasks(b).items[0].title = QStringLiteral("t").repeated(300); },
         accepted},
        {"title of 299 characters and two spaces",
         [&](PendrilBackup& b) {
             // 301 characters once the spaces are counted, and refused.
             RawTasks(b).items[0].title = QStringLiteral("t").repeated(299) + QStringLiteral("  ");
         },
         title},
        {"estimate -1", [&](PendrilBackup& b) { RawTasks(b).items[0].estimatedPomodoros = -1; },
         counts},
        {"estimate 1,001",
         [&](PendrilBackup& b) { RawTasks(b).items[0].estimatedPomodoros = 1'001; }, counts},
        {"completed 100,001",
         [&](PendrilBackup& b) { RawTasks(b).items[0].completedPomodoros = 100'001; }, counts},
        {"estimate 1,000 and completed 100,000",
         [&](PendrilBackup& b) {
             RawTasks(b).items[0].estimatedPomodoros = 1'000;
             RawTasks(b).items[0].completedPomodoros = 100'000;
         },
         accepted},
        {"a bad title wins over bad counts",
         [&](PendrilBackup& b) {
             RawTasks(b).items[0].title = QString();
             RawTasks(b).items[0].completedPomodoros = -1;
         },
         title},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the sample. Rules are judged by decoding the
        // encoded text, so encoding has to succeed even for rule-breaking values.
        PendrilBackup backup = sample();
        c.change(backup);
        const auto expected =
            c.reason.isEmpty() ? std::nullopt : std::optional<Problem>(Problem::invalid(c.reason));
        EXPECT_EQ(describe(problemOf(backup.encoded())), describe(expected)) << c.what;
    }

    // With a fixedClock before 2000 no session can pass; a document without sessions still can.
    const Clock early = [] { return QDateTime(QDate(1999, 6, 1), QTime(0, 0), Qt::UTC); };
    EXPECT_EQ(problemOf(sample().encoded(), early), Problem::invalid(times));
    PendrilBackup noSessions = sample();
    noSessions.sessions.clear();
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
        EXPECT_EQ(c.problem.description(), QString::fromUtf8(c.text));
        // what() gives the same text as description(), as UTF-8.
        EXPECT_STREQ(c.problem.what(), c.text);
    }
    // Problems compare equal only when both their kind and their detail match.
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
    // A new id with exactly the same start as a current session.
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

    // The current sessions a and b are passed alongside the current task list. The backup's b2
    // shares b's id, so b is kept and b2 is dropped.
    const PendrilBackup::Merged merged = backup.merged(currentTasks, {a, b});
    // Sorted by start; a comes before sameStart on an equal start, and b keeps its own later start
    // rather than b2's.
    EXPECT_EQ(merged.sessions, (QList<FocusSession>{a, sameStart, c, b}));
    // The current task replaces the backup's changed copy, and the open added task comes before
    // the done task, which the backup listed earlier.
    EXPECT_EQ(merged.tasks, TaskList({current, added, doneTask}));
    // Merging leaves the backup itself untouched.
    EXPECT_EQ(backup, before);
}

TEST(PendrilBackup, SummaryCountsTasksAndFocusSessions)
{
    PendrilBackup backup(QStringLiteral("1.0"), now, TaskList(), {}, std::nullopt, {});
    EXPECT_EQ(backup.summary(), QStringLiteral("0 tasks \u00B7 0 sessions"));

    backup.tasks = TaskList({task(QStringLiteral("One"))});
    EXPECT_EQ(backup.summary(), QStringLiteral("1 task \u00B7 0 sessions"));

    backup.sessions = {session(now), session(now, Phase::shortBreak),
                       session(now, Phase::longBreak), session(now, Phase::shortBreak)};
    // Only the focus-phase session is counted; breaks are not, and one of each gives the singular
    // words.
    EXPECT_EQ(backup.summary(), QStringLiteral("1 task \u00B7 1 session"));

    // Tasks are added through RawTasks so that the thousand titles of "More" are written back in a
    // single rebuild.
    RawTasks raw(backup);
    for (int i = 0; i < 1233; ++i) {
        raw.items.append(task(QStringLiteral("More")));
        backup.sessions.append(session(now));
    }
    // Applied by hand because the destructor would only run at the end of the test, after the
    // summary is read.
    raw.apply();
    // Counts are shown without thousands separators.
    EXPECT_EQ(backup.summary(), QStringLiteral("1234 tasks \u00B7 1234 sessions"));
}
