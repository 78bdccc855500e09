/*
 * Tests AppSettings against an in-memory defaults store. A table of 37 settings drives the
 * per-setting checks of loading, wrong-kind reads, sets, callbacks and change signals; each row
 * holds a key, a default, another valid value, a callback tag, and a getter and setter erased to
 * the stored DefaultsValue form. Other tests cover load-time repair and which keys it writes back,
 * equality for notification, minute clamping, presets, persistence through DefaultsFile, and
 * export and import. RecordingDefaults logs every write AppSettings makes, while tests seed stored
 * values by calling MemoryDefaults::setValue qualified, which bypasses that log.
 */
#include "settings/AppSettings.h"

#include "core/text/TextRules.h"
#include "platform/linux/files/DefaultsFile.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <type_traits>

using namespace pendril;

namespace {

// Memory defaults that remember which keys were written, in order.
class RecordingDefaults : public test::MemoryDefaults {
public:
    // A qualified call such as defaults.MemoryDefaults::setValue skips this override, so seeding a
    // value leaves writes untouched and writes counts only what AppSettings stores.
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        writes.append(key);
        MemoryDefaults::setValue(key, value);
    }
    // Duplicates are kept, so writing the same key twice shows as two entries.
    QStringList writes;
};

// none marks settings whose sets run no callback; each other value tags one of the six slots
// CallbackLog fills.
enum class Callback { none, music, appearance, notifications, focusGuard, focusMode, calendar };

// Counts the runs of each change callback, in order.
struct CallbackLog {
    // Each lambda captures this, so the log must outlive every set made on these settings while
    // the callbacks stay installed.
    explicit CallbackLog(AppSettings& settings)
    {
        settings.onMusicSettingsChange = [this] { runs.push_back(Callback::music); };
        settings.onAppearanceChange = [this] { runs.push_back(Callback::appearance); };
        settings.onNotificationsChange = [this] { runs.push_back(Callback::notifications); };
        settings.onFocusGuardChange = [this] { runs.push_back(Callback::focusGuard); };
        settings.onFocusModeChange = [this] { runs.push_back(Callback::focusMode); };
        settings.onCalendarChange = [this] { runs.push_back(Callback::calendar); };
    }
    std::vector<Callback> runs;
};

// Enums become their raw text through rawValue, the same form fromStored reads back with
// std::get<QString>; other kinds go into the variant as they are.
template <typename Value> DefaultsValue stored(const Value& value)
{
    if constexpr (std::is_enum_v<Value>) {
        return rawValue(value);
    } else {
        return value;
    }
}

// The enum path calls .value() on the lookup result and std::get on the variant, so it assumes the
// value is valid text of the setting's own kind; the table's values are chosen to be.
template <typename Value> Value fromStored(const DefaultsValue& value)
{
    if constexpr (std::is_enum_v<Value>) {
        return optionFromRawValue<Value>(std::get<QString>(value)).value();
    } else {
        return std::get<Value>(value);
    }
}

// Shows the kind as well as the value in failure messages, so a qint64 1, a double 1 and a text
// "1" print differently.
std::string describe(const DefaultsValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return '"' + v.toStdString() + '"';
            } else if constexpr (std::is_same_v<V, QStringList>) {
                return '[' + v.join(", ").toStdString() + ']';
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else {
                // Integers get no suffix and doubles get " (double)", so 0.6 prints as 0.600000
                // (double). NaN also prints as text, and the load test relies on that to compare
                // kept values.
                return std::to_string(v) + (std::is_same_v<V, double> ? " (double)" : "");
            }
        },
        value);
}

// One setting seen through its stored form: the key, the default, another valid value, the
// callback its sets run, and its getter, setter and change signal.
struct Setting {
    QString key;
    DefaultsValue defaultValue;
    // Differs from the default, so setting it always counts as a change. It is also valid, so
    // loading it needs no repair.
    DefaultsValue other;
    Callback callback;
    // Erased accessors built by setting(); they work in the stored form, so one loop can handle
    // settings of every kind.
    std::function<DefaultsValue(const AppSettings&)> get;
    std::function<void(AppSettings&, const DefaultsValue&)> set;
    // Pointer to the setting's signal, passed straight to QObject::connect to count notifications.
    void (AppSettings::*changed)();
};

// Value is the getter's result type with const and reference stripped, for example qint64 or an
// enum, and it tells fromStored what to extract.
template <typename Get, typename Set>
Setting setting(const char* key, Get get, Set set, void (AppSettings::*changed)(),
                DefaultsValue defaultValue, DefaultsValue other, Callback callback = Callback::none)
{
    using Value = std::decay_t<std::invoke_result_t<Get, const AppSettings&>>;
    return {key,
            defaultValue,
            other,
            callback,
            [get](const AppSettings& s) { return stored(std::invoke(get, s)); },
            [set](AppSettings& s, const DefaultsValue& v) {
                // Only a DefaultsValue of the setting's own kind may be passed here, because
                // fromStored extracts it without checking.
                std::invoke(set, s, fromStored<Value>(v));
            },
            changed};
}

using S = AppSettings;
using L = QStringList;
using T = QString;
using I = qint64;

// The 37 settings in their fixed order.
const std::vector<Setting>& allSettings()
{
    static const std::vector<Setting> table{
        setting("focusMinutes", &S::focusMinutes, &S::setFocusMinutes, &S::focusMinutesChanged,
                I(25), I(50)),
        setting("shortBreakMinutes", &S::shortBreakMinutes, &S::setShortBreakMinutes,
                &S::shortBreakMinutesChanged, I(5), I(10)),
        setting("longBreakMinutes", &S::longBreakMinutes, &S::setLongBreakMinutes,
                &S::longBreakMinutesChanged, I(15), I(30)),
        setting("sessionsBeforeLongBreak", &S::sessionsBeforeLongBreak,
                &S::setSessionsBeforeLongBreak, &S::sessionsBeforeLongBreakChanged, I(4), I(6)),
        setting("autoStartBreaks", &S::autoStartBreaks, &S::setAutoStartBreaks,
                &S::autoStartBreaksChanged, true, false),
        setting("autoStartFocus", &S::autoStartFocus, &S::setAutoStartFocus,
                &S::autoStartFocusChanged, false, true),
        setting("playEndSound", &S::playEndSound, &S::setPlayEndSound, &S::playEndSoundChanged,
                true, false),
        setting("notificationsEnabled", &S::notificationsEnabled, &S::setNotificationsEnabled,
                &S::notificationsEnabledChanged, true, false, Callback::notifications),
        setting("timerStyle", &S::timerStyle, &S::setTimerStyle, &S::timerStyleChanged, T("ring"),
                T("minimal")),
        setting("menuBarDisplay", &S::menuBarDisplay, &S::setMenuBarDisplay,
                &S::menuBarDisplayChanged, T("iconAndTime"), T("timeOnly")),
        setting("appearance", &S::appearance, &S::setAppearance, &S::appearanceChanged, T("system"),
                T("dark"), Callback::appearance),
        setting("glassLevel", &S::glassLevel, &S::setGlassLevel, &S::glassLevelChanged, T("medium"),
                T("off")),
        setting("focusSymbol", &S::focusSymbol, &S::setFocusSymbol, &S::focusSymbolChanged,
                T("eye"), T("flame")),
        setting("breakSymbol", &S::breakSymbol, &S::setBreakSymbol, &S::breakSymbolChanged,
                T("cup.and.saucer"), T("leaf")),
        setting("musicSource", &S::musicSource, &S::setMusicSource, &S::musicSourceChanged,
                T("ambient"), T("spotify"), Callback::music),
        setting("ambientSound", &S::ambientSound, &S::setAmbientSound, &S::ambientSoundChanged,
                T("rain"), T("brown"), Callback::music),
        setting("musicVolume", &S::musicVolume, &S::setMusicVolume, &S::musicVolumeChanged, 0.6,
                0.25, Callback::music),
        setting("autoPlayMusic", &S::autoPlayMusic, &S::setAutoPlayMusic, &S::autoPlayMusicChanged,
                true, false),
        setting("pauseMusicOnBreaks", &S::pauseMusicOnBreaks, &S::setPauseMusicOnBreaks,
                &S::pauseMusicOnBreaksChanged, true, false),
        setting("appleMusicPlaylist", &S::appleMusicPlaylist, &S::setAppleMusicPlaylist,
                &S::appleMusicPlaylistChanged, T(), T("https://music.example/pl")),
        setting("spotifyPlaylist", &S::spotifyPlaylist, &S::setSpotifyPlaylist,
                &S::spotifyPlaylistChanged, T(), T("https://open.example/pl")),
        setting("dailyGoalMinutes", &S::dailyGoalMinutes, &S::setDailyGoalMinutes,
                &S::dailyGoalMinutesChanged, I(50), I(120)),
        setting("dayStartHour", &S::dayStartHour, &S::setDayStartHour, &S::dayStartHourChanged,
                I(4), I(0)),
        setting("streakFreezesEnabled", &S::streakFreezesEnabled, &S::setStreakFreezesEnabled,
                &S::streakFreezesEnabledChanged, true, false),
        setting("autoClearCompletedTasks", &S::autoClearCompletedTasks,
                &S::setAutoClearCompletedTasks, &S::autoClearCompletedTasksChanged, true, false),
        setting("focusGuardMode", &S::focusGuardMode, &S::setFocusGuardMode,
                &S::focusGuardModeChanged, T("track"), T("hide"), Callback::focusGuard),
        setting("distractingApps", &S::distractingApps, &S::setDistractingApps,
                &S::distractingAppsChanged, L(), L{"com.example.chat"}, Callback::focusGuard),
        setting("distractingSites", &S::distractingSites, &S::setDistractingSites,
                &S::distractingSitesChanged, L(), L{"news.example"}, Callback::focusGuard),
        setting("driftGraceSeconds", &S::driftGraceSeconds, &S::setDriftGraceSeconds,
                &S::driftGraceSecondsChanged, I(15), I(0)),
        setting("focusModeEnabled", &S::focusModeEnabled, &S::setFocusModeEnabled,
                &S::focusModeEnabledChanged, false, true, Callback::focusMode),
        setting("focusOnShortcut", &S::focusOnShortcut, &S::setFocusOnShortcut,
                &S::focusOnShortcutChanged, T(), T("Quiet On"), Callback::focusMode),
        setting("focusOffShortcut", &S::focusOffShortcut, &S::setFocusOffShortcut,
                &S::focusOffShortcutChanged, T(), T("Quiet Off"), Callback::focusMode),
        setting("keepFocusModeDuringBreaks", &S::keepFocusModeDuringBreaks,
                &S::setKeepFocusModeDuringBreaks, &S::keepFocusModeDuringBreaksChanged, false, true,
                Callback::focusMode),
        setting("calendarEnabled", &S::calendarEnabled, &S::setCalendarEnabled,
                &S::calendarEnabledChanged, false, true, Callback::calendar),
        setting("ignoredCalendarIDs", &S::ignoredCalendarIDs, &S::setIgnoredCalendarIDs,
                &S::ignoredCalendarIDsChanged, L(), L{"C1", "C2"}, Callback::calendar),
        setting("fitSessionsToCalendar", &S::fitSessionsToCalendar, &S::setFitSessionsToCalendar,
                &S::fitSessionsToCalendarChanged, true, false),
        setting("meetingBufferMinutes", &S::meetingBufferMinutes, &S::setMeetingBufferMinutes,
                &S::meetingBufferMinutesChanged, I(2), I(15)),
    };
    return table;
}

// Linear search by key. An unknown key throws std::invalid_argument, so a mistyped case key fails
// the test instead of reading a wrong row.
const Setting& settingFor(const QString& key)
{
    for (const Setting& s : allSettings()) {
        if (s.key == key) {
            return s;
        }
    }
    throw std::invalid_argument(key.toStdString());
}

// A value of another kind than the setting's own, for the wrong-kind reading.
DefaultsValue otherKind(const DefaultsValue& value)
{
    // A text setting gets an integer, and every other kind gets text, so the seeded value is never
    // the setting's own kind. For example, appearance ("system") gets 1, and focusMinutes or
    // musicVolume gets "1".
    if (std::holds_alternative<QString>(value)) {
        return qint64(1);
    }
    return QString("1");
}

} // namespace

// Besides matching persistedKeys in order, the count of 37 guards the table itself against a
// dropped or doubled row.
TEST(AppSettings, PersistedKeysAreTheThirtySevenInTableOrder)
{
    QStringList keys;
    for (const Setting& s : allSettings()) {
        keys.append(s.key);
    }
    EXPECT_EQ(keys.size(), 37);
    EXPECT_EQ(AppSettings::persistedKeys(), keys);
}

TEST(AppSettings, WithNothingStoredEverySettingIsItsDefaultAndNothingIsWritten)
{
    RecordingDefaults defaults;
    // An empty store must give every default without storing any of them, so the defaults live in
    // the code and the store holds only what was set or repaired.
    const AppSettings settings(defaults);
    for (const Setting& s : allSettings()) {
        EXPECT_EQ(s.get(settings), s.defaultValue) << s.key.toStdString();
    }
    EXPECT_TRUE(defaults.writes.isEmpty());
    EXPECT_TRUE(defaults.values().isEmpty());
}

TEST(AppSettings, EachSettingReadsItsStoredValueAndRefusesOtherKinds)
{
    for (const Setting& s : allSettings()) {
        const std::string key = s.key.toStdString();
        {
            RecordingDefaults defaults;
            defaults.MemoryDefaults::setValue(s.key, s.other);
            const AppSettings settings(defaults);
            EXPECT_EQ(s.get(settings), s.other) << key << ": " << describe(s.other);
            // A valid stored value needs no repair, so loading writes nothing.
            EXPECT_TRUE(defaults.writes.isEmpty()) << key;
        }
        {
            // A value of another kind gives the default, is not reported and stays stored.
            RecordingDefaults defaults;
            // otherKind is derived from the default, so for a double or list setting the wrong
            // value is the text "1".
            const DefaultsValue wrong = otherKind(s.defaultValue);
            defaults.MemoryDefaults::setValue(s.key, wrong);
            const AppSettings settings(defaults);
            EXPECT_EQ(s.get(settings), s.defaultValue) << key;
            EXPECT_TRUE(defaults.writes.isEmpty()) << key;
            EXPECT_EQ(defaults.value(s.key), wrong) << key;
        }
    }
}

// For each row, the first set of other is a change: it writes once, notifies once, and runs the
// tagged callback once if there is one. A second, equal set writes and runs the callback again but
// does not notify. A fresh object on the same store then reads the value back.
TEST(AppSettings, EverySetWritesRunsItsCallbackAndNotifiesOnlyOnChange)
{
    for (const Setting& s : allSettings()) {
        const std::string key = s.key.toStdString();
        RecordingDefaults defaults;
        AppSettings settings(defaults);
        CallbackLog callbacks(settings);
        int notified = 0;
        // Because s.changed is a member pointer to the row's signal, the same connect line serves
        // every setting.
        QObject::connect(&settings, s.changed, [&] { ++notified; });
        // The callback finds the new value stored and written, and runs before observers hear.
        int checkedInCallback = 0;
        const auto check = [&] {
            EXPECT_EQ(s.get(settings), s.other) << key;
            EXPECT_EQ(defaults.value(s.key), s.other) << key;
            // If notified is still 0 here, the callback has run before the change signal was
            // emitted.
            EXPECT_EQ(notified, 0) << key;
            ++checkedInCallback;
        };
        if (s.callback != Callback::none) {
            // Returns a reference so the matching slot can be wrapped in place. calendar falls
            // through to the final return, and none cannot reach this code because of the guard
            // above.
            const auto slot = [&]() -> std::function<void()>& {
                switch (s.callback) {
                case Callback::music:
                    return settings.onMusicSettingsChange;
                case Callback::appearance:
                    return settings.onAppearanceChange;
                case Callback::notifications:
                    return settings.onNotificationsChange;
                case Callback::focusGuard:
                    return settings.onFocusGuardChange;
                case Callback::focusMode:
                    return settings.onFocusModeChange;
                case Callback::calendar:
                case Callback::none:
                    break;
                }
                return settings.onCalendarChange;
            };
            auto& callback = slot();
            // previous is a copy taken before the reassignment, so calling it still records the
            // run in CallbackLog. The check runs only on the first call, because by the second,
            // equal set notified is already 1.
            callback = [&, previous = callback] {
                if (checkedInCallback == 0) {
                    check();
                }
                previous();
            };
        }

        s.set(settings, s.other);
        EXPECT_EQ(s.get(settings), s.other) << key;
        EXPECT_EQ(defaults.writes, QStringList{s.key}) << key;
        EXPECT_EQ(defaults.value(s.key), s.other) << key;
        EXPECT_EQ(notified, 1) << key;
        // The expected log is empty for a setting without a callback, and otherwise one run of its
        // own tag.
        const std::vector<Callback> once =
            s.callback == Callback::none ? std::vector<Callback>{} : std::vector{s.callback};
        EXPECT_EQ(callbacks.runs, once) << key;
        EXPECT_EQ(checkedInCallback, s.callback == Callback::none ? 0 : 1) << key;

        // An equal value is written and runs the callback all the same, but notifies nobody.
        s.set(settings, s.other);
        EXPECT_EQ(defaults.writes, (QStringList{s.key, s.key})) << key;
        EXPECT_EQ(notified, 1) << key;
        // A second set doubles the runs: two for a setting with a callback, zero for one without.
        EXPECT_EQ(callbacks.runs.size(), 2 * once.size()) << key;

        // A new object on the same defaults reads what was set.
        const AppSettings reread(defaults);
        // Only the store is shared, so this shows the set reached the store and not just the live
        // object.
        EXPECT_EQ(s.get(reread), s.other) << key;
    }
}

TEST(AppSettings, LoadRepairsValuesAndWritesBackOnlyTheChangedKeys)
{
    // The 300-character title is kept as it is. The same title with one more character, 301 in
    // all, is read back cut to these 300 and written.
    const QString longTitle = QString(300, u'x');
    // 301 characters, each a base letter with a combining accent: the cut keeps whole ones.
    QString accented;
    // Each pair is two UTF-16 units, so accented.left(600) is the first 300 whole characters: the
    // cut counts a base letter and its accent as one.
    for (int i = 0; i < 301; ++i) {
        accented += QStringLiteral("e\u0301");
    }
    QStringList manyApps;
    QStringList manySites;
    // Each list has 250 entries, so the list cases can show that load keeps only the first 200.
    for (int i = 0; i < 250; ++i) {
        manyApps.append(QStringLiteral("app.%1").arg(i));
        manySites.append(QStringLiteral("site%1.example").arg(i));
    }

    // Ranges seen in the numbers below: focusMinutes 1 to 120, so 0 reads 1 and 500 reads 120.
    // sessionsBeforeLongBreak is 2 to 8, dailyGoalMinutes 10 to 600, and dayStartHour 0 to 6.
    // musicVolume is 0 to 1, and NaN, infinity or 1.01 fall back to 0.6. An out-of-range number is
    // repaired and written back. A wrong kind, such as "30" or true for focusMinutes, reads the
    // default and stays stored.
    const struct {
        const char* key;
        DefaultsValue stored;
        // The getter's result after load, in stored form.
        DefaultsValue read;
        // When this is false, the store must still hold exactly the seeded value, even if read
        // differs from it, as for timerStyle "Ring" reading the default "ring".
        bool written;
    } cases[] = {
        {"focusMinutes", I(0), I(1), true},
        {"focusMinutes", I(500), I(120), true},
        {"focusMinutes", I(25), I(25), false},
        {"focusMinutes", I(120), I(120), false},
        {"focusMinutes", std::numeric_limits<qint64>::min(), I(1), true},
        {"shortBreakMinutes", I(61), I(60), true},
        {"longBreakMinutes", I(0), I(1), true},
        {"sessionsBeforeLongBreak", I(1), I(2), true},
        {"sessionsBeforeLongBreak", I(9), I(8), true},
        {"dailyGoalMinutes", I(9), I(10), true},
        {"dailyGoalMinutes", I(601), I(600), true},
        {"dayStartHour", I(-3), I(0), true},
        {"dayStartHour", I(7), I(6), true},
        {"driftGraceSeconds", I(121), I(120), true},
        {"meetingBufferMinutes", I(16), I(15), true},
        {"meetingBufferMinutes", I(-1), I(0), true},
        // Digits in a text are not a number; a whole double counts, a fraction does not.
        {"focusMinutes", T("30"), I(25), false},
        {"focusMinutes", 30.0, I(30), false},
        {"focusMinutes", 30.5, I(25), false},
        {"focusMinutes", 500.0, I(120), true},
        {"focusMinutes", true, I(25), false},
        {"autoStartBreaks", I(0), true, false},
        {"timerStyle", T("Ring"), T("ring"), false},
        {"timerStyle", T("bar"), T("bar"), false},
        {"glassLevel", T("glassy"), T("medium"), false},
        {"focusGuardMode", T("block"), T("track"), false},
        {"focusGuardMode", I(2), T("track"), false},
        {"menuBarDisplay", T("ring"), T("iconOnly"), false},
        {"focusSymbol", T("star.fill"), T("eye"), true},
        {"focusSymbol", T(""), T(""), false},
        {"focusSymbol", T("Eye"), T("eye"), true},
        {"breakSymbol", T("star.fill"), T("cup.and.saucer"), true},
        {"breakSymbol", T(""), T(""), false},
        {"musicVolume", 1.0, 1.0, false},
        {"musicVolume", 0.0, 0.0, false},
        {"musicVolume", 1.01, 0.6, true},
        {"musicVolume", -0.1, 0.6, true},
        {"musicVolume", std::nan(""), 0.6, true},
        {"musicVolume", std::numeric_limits<double>::infinity(), 0.6, true},
        {"musicVolume", I(1), 1.0, false},
        {"musicVolume", I(2), 0.6, true},
        {"musicVolume", false, 0.6, false},
        {"appleMusicPlaylist", longTitle + "y", longTitle, true},
        {"appleMusicPlaylist", longTitle, longTitle, false},
        {"spotifyPlaylist", accented, accented.left(600), true},
        {"distractingApps", L{"a", "", "a", "b"}, L{"a", "b"}, true},
        {"distractingApps", L{QString(256, u'x'), QString(255, u'y')}, L{QString(255, u'y')}, true},
        {"distractingApps", manyApps, manyApps.mid(0, 200), true},
        {"distractingApps", L{"b", "a"}, L{"b", "a"}, false},
        {"distractingApps", L{QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), "x"},
         L{QStringLiteral("caf\u00e9"), "x"}, true},
        // Sites are stored as rules; repeats are judged after normalizing.
        {"distractingSites",
         L{"https://www.News.example/today", "news.example", "localhost", "",
           "b\u00fccher.example"},
         L{"news.example", "xn--bcher-kva.example"}, true},
        {"distractingSites", L{"news.example", "xn--bcher-kva.example"},
         L{"news.example", "xn--bcher-kva.example"}, false},
        {"distractingSites", manySites, manySites.mid(0, 200), true},
        {"ignoredCalendarIDs", L{"a", "a", ""}, L{"a", "a", ""}, false},
        {"focusOnShortcut", T(QString(400, u'z')), T(QString(400, u'z')), false},
    };
    // Each case uses a fresh store holding only its own key, so writes shows only what this load
    // wrote.
    for (const auto& c : cases) {
        const Setting& s = settingFor(c.key);
        const std::string label = std::string(c.key) + " stored " + describe(c.stored);
        RecordingDefaults defaults;
        defaults.MemoryDefaults::setValue(c.key, c.stored);
        const AppSettings settings(defaults);

        // The message adds the actual value through describe, so a mismatch of kind, such as 1
        // against 1.0, is visible.
        EXPECT_EQ(s.get(settings), c.read) << label << " read " << describe(s.get(settings));
        if (c.written) {
            EXPECT_EQ(defaults.writes, QStringList{c.key}) << label;
            EXPECT_EQ(defaults.value(c.key), c.read) << label;
        } else {
            EXPECT_TRUE(defaults.writes.isEmpty()) << label;
            // value() gives an optional here; ASSERT_TRUE stops the case before an empty one would
            // be dereferenced.
            const auto kept = defaults.value(c.key);
            ASSERT_TRUE(kept) << label;
            // Compare stored forms by kind and by text so a kept NaN would still count as kept.
            EXPECT_EQ(describe(*kept), describe(c.stored)) << label;
        }
    }
}

TEST(AppSettings, RepairsRunWithoutCallbacksAndLeaveAValueThatNeedsNone)
{
    RecordingDefaults defaults;
    // focusMinutes 0 becomes 1, musicVolume 3.0 becomes 0.6, and focusSymbol "nope" becomes the
    // default. dayStartHour 5 is inside 0 to 6 and is left alone.
    defaults.MemoryDefaults::setValue("focusMinutes", I(0));
    defaults.MemoryDefaults::setValue("musicVolume", 3.0);
    defaults.MemoryDefaults::setValue("dayStartHour", I(5));
    defaults.MemoryDefaults::setValue("focusSymbol", T("nope"));
    const AppSettings settings(defaults);
    // Only the repaired keys are written, in the order of the repair steps.
    EXPECT_EQ(defaults.writes, (QStringList{"focusMinutes", "focusSymbol", "musicVolume"}));
    EXPECT_EQ(settings.dayStartHour(), 5);
}

// Setters store what they are given without range checks, and the callback still runs. Only a
// later load repairs the values: volume 1.5 back to 0.6, minutes 0 to 1, and the list's empty and
// repeated entries dropped.
TEST(AppSettings, SettersStoreWhatTheyAreGivenAndTheNextLoadRepairsIt)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    CallbackLog callbacks(settings);
    settings.setMusicVolume(1.5);
    EXPECT_EQ(settings.musicVolume(), 1.5);
    EXPECT_EQ(defaults.value("musicVolume"), DefaultsValue(1.5));
    EXPECT_EQ(callbacks.runs, std::vector{Callback::music});

    settings.setFocusMinutes(0);
    settings.setDistractingApps(L{"", "a", "a"});
    EXPECT_EQ(settings.focusMinutes(), 0);

    // A new object reads the raw values the setters left in the store and repairs them during its
    // own load.
    const AppSettings reloaded(defaults);
    EXPECT_EQ(reloaded.musicVolume(), 0.6);
    EXPECT_EQ(reloaded.focusMinutes(), 1);
    EXPECT_EQ(reloaded.distractingApps(), L{"a"});
}

TEST(AppSettings, EqualityForNotificationFollowsTheValueKind)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    int volumeSignals = 0;
    int shortcutSignals = 0;
    int listSignals = 0;
    QObject::connect(&settings, &AppSettings::musicVolumeChanged, [&] { ++volumeSignals; });
    QObject::connect(&settings, &AppSettings::focusOnShortcutChanged, [&] { ++shortcutSignals; });
    QObject::connect(&settings, &AppSettings::ignoredCalendarIDsChanged, [&] { ++listSignals; });

    // NaN is never equal to itself, so each set of it notifies.
    settings.setMusicVolume(std::nan(""));
    settings.setMusicVolume(std::nan(""));
    EXPECT_EQ(volumeSignals, 2);

    // Canonically equivalent texts are equal: the new form is written, nobody is notified.
    settings.setFocusOnShortcut(QStringLiteral("caf\u00e9"));
    settings.setFocusOnShortcut(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(shortcutSignals, 1);
    EXPECT_EQ(defaults.value("focusOnShortcut"), DefaultsValue(QStringLiteral("cafe\u0301")));

    // Lists compare entry by entry, in order.
    settings.setIgnoredCalendarIDs(L{"a", "b"});
    settings.setIgnoredCalendarIDs(L{"a", "b"});
    // Four sets notify three times. Only the second set equals the value before it; a new order
    // and an added repeat each count as a change.
    settings.setIgnoredCalendarIDs(L{"b", "a"});
    settings.setIgnoredCalendarIDs(L{"b", "a", "a"});
    EXPECT_EQ(listSignals, 3);
}

TEST(AppSettings, TimerConfigFollowsTheSettings)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    // The fields follow the first six table rows in order: the three lengths, the sessions before
    // a long break, then the two auto-start flags.
    EXPECT_EQ(settings.timerConfig(), (TimerConfig{25, 5, 15, 4, true, false}));
    settings.setFocusMinutes(50);
    settings.setShortBreakMinutes(10);
    settings.setLongBreakMinutes(30);
    settings.setSessionsBeforeLongBreak(3);
    settings.setAutoStartBreaks(false);
    settings.setAutoStartFocus(true);
    EXPECT_EQ(settings.timerConfig(), (TimerConfig{50, 10, 30, 3, false, true}));
}

TEST(AppSettings, DistractingSetHoldsAppIdsAndSiteIds)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    EXPECT_TRUE(settings.distractingSet().isEmpty());
    settings.setDistractingApps(L{"com.example.chat"});
    settings.setDistractingSites(L{"news.example"});
    // App ids go in as given, and each site gains a "site:" prefix, so both kinds share one set of
    // ids.
    EXPECT_EQ(settings.distractingSet(), (QSet<QString>{"com.example.chat", "site:news.example"}));

    // An app id that looks like a site's id is the same id.
    settings.setDistractingApps(L{"site:news.example"});
    EXPECT_EQ(settings.distractingSet(), QSet<QString>{"site:news.example"});
}

// setMinutes writes only the key of the given phase, clamped to 1 to 120 for focus and 1 to 60 for
// either break. For example, qint64 max becomes 120, and 90 minutes of short break becomes 60.
TEST(AppSettings, SetMinutesClampsToThePhasesRange)
{
    const struct {
        qint64 minutes;
        Phase phase;
        const char* key;
        qint64 expected;
    } cases[] = {
        {0, Phase::focus, "focusMinutes", 1},
        {120, Phase::focus, "focusMinutes", 120},
        {121, Phase::focus, "focusMinutes", 120},
        {-5, Phase::focus, "focusMinutes", 1},
        {90, Phase::shortBreak, "shortBreakMinutes", 60},
        {0, Phase::shortBreak, "shortBreakMinutes", 1},
        {200, Phase::longBreak, "longBreakMinutes", 60},
        {45, Phase::longBreak, "longBreakMinutes", 45},
        {std::numeric_limits<qint64>::max(), Phase::focus, "focusMinutes", 120},
    };
    for (const auto& c : cases) {
        RecordingDefaults defaults;
        AppSettings settings(defaults);
        settings.setMinutes(c.minutes, c.phase);
        EXPECT_EQ(defaults.writes, QStringList{c.key}) << c.minutes;
        EXPECT_EQ(settingFor(c.key).get(settings), DefaultsValue(c.expected)) << c.minutes;
    }
}

TEST(AppSettings, ApplyingAPresetSetsTheThreeLengthsInOrderAndMarksIt)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    // With nothing stored, the default lengths make the first preset in DurationPreset::all the
    // active one.
    EXPECT_EQ(settings.activePreset(), DurationPreset::all()[0]);

    const DurationPreset preset{50, 10, 30};
    ASSERT_EQ(DurationPreset::matching(50, 10, 30), preset);
    settings.apply(preset);
    EXPECT_EQ(defaults.writes,
              (QStringList{"focusMinutes", "shortBreakMinutes", "longBreakMinutes"}));
    // apply leaves the session count and both auto-start flags as they were.
    EXPECT_EQ(settings.timerConfig(), (TimerConfig{50, 10, 30, 4, true, false}));
    EXPECT_EQ(settings.activePreset(), preset);

    settings.setFocusMinutes(51);
    // activePreset follows the current lengths, so a focus length of 51 matches no preset.
    EXPECT_EQ(settings.activePreset(), std::nullopt);

    // Lengths outside the ranges are clamped, each into its own setting.
    settings.apply(DurationPreset{500, 0, 61});
    // The three lengths become 120, 1 and 60.
    EXPECT_EQ(settings.timerConfig(), (TimerConfig{120, 1, 60, 4, true, false}));
}

// The first DefaultsFile and AppSettings go out of scope before the file is opened again. The
// reopened file must return each kind unchanged: the list, the qint64, the bool, 1.0 as a double,
// and the enum as its text.
TEST(AppSettings, ValuesKeepTheirKindsAcrossProcessesThroughTheDefaultsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("Pendril/defaults.json");
    {
        DefaultsFile file(path);
        AppSettings settings(file);
        settings.setDistractingApps(L{"com.example.chat"});
        settings.setFocusMinutes(45);
        settings.setAutoStartFocus(true);
        settings.setMusicVolume(1.0);
        settings.setGlassLevel(GlassLevel::high);
    }
    DefaultsFile file(path);
    EXPECT_EQ(file.value("distractingApps"), DefaultsValue(L{"com.example.chat"}));
    EXPECT_EQ(file.value("focusMinutes"), DefaultsValue(I(45)));
    EXPECT_EQ(file.value("autoStartFocus"), DefaultsValue(true));
    EXPECT_EQ(file.value("musicVolume"), DefaultsValue(1.0));
    EXPECT_EQ(file.value("glassLevel"), DefaultsValue(T("high")));

    const AppSettings settings(file);
    EXPECT_EQ(settings.distractingApps(), L{"com.example.chat"});
    EXPECT_EQ(settings.focusMinutes(), 45);
    EXPECT_TRUE(settings.autoStartFocus());
    EXPECT_EQ(settings.musicVolume(), 1.0);
    EXPECT_EQ(settings.glassLevel(), GlassLevel::high);
}

TEST(AppSettings, ExportCarriesTheStoredSettingsKeysAsStored)
{
    RecordingDefaults defaults;
    // An empty store exports nothing, so export carries only stored keys and never fills in
    // defaults.
    EXPECT_TRUE(AppSettings(defaults).exportValues().isEmpty());

    defaults.MemoryDefaults::setValue("focusMinutes", T("abc"));
    defaults.MemoryDefaults::setValue("musicVolume", 0.25);
    defaults.MemoryDefaults::setValue("focusModeEnabled", true);
    defaults.MemoryDefaults::setValue("distractingApps", L{"a", "a"});
    defaults.MemoryDefaults::setValue("currentTaskID", T("not a setting"));
    AppSettings settings(defaults);
    settings.setTimerStyle(TimerStyle::bar);

    // currentTaskID is left out because it is not a setting. The wrong-kind focusMinutes "abc" is
    // exported as stored, not as the default it reads as.
    const QMap<QString, SettingValue> expected{
        {"focusMinutes", SettingValue(T("abc"))},
        {"musicVolume", SettingValue(0.25)},
        {"focusModeEnabled", SettingValue(true)},
        // Repaired at load, and so exported as repaired.
        {"distractingApps", SettingValue(L{"a"})},
        {"timerStyle", SettingValue(T("bar"))},
    };
    EXPECT_EQ(settings.exportValues(), expected);
}

TEST(AppSettings, ImportWritesWhatFitsTheStoredKindAndSkipsTheRest)
{
    const std::optional<DefaultsValue> nothing;
    const struct {
        const char* key;
        std::optional<DefaultsValue> stored;
        DefaultsValue incoming;
        // What the store holds after import, or nothing if the key stays absent; live is what the
        // getter then returns.
        std::optional<DefaultsValue> storedAfter;
        DefaultsValue live;
    } cases[] = {
        // An integer and a double are one kind; the incoming kind is written, and stays unless
        // the live setting changes and so writes its own kind again.
        {"musicVolume", 1.0, I(1), I(1), 1.0},
        {"musicVolume", 0.8, I(1), 1.0, 1.0},
        {"focusMinutes", I(30), 30.0, 30.0, I(30)},
        {"focusMinutes", I(30), 45.0, I(45), I(45)},
        {"focusMinutes", I(30), true, I(30), I(30)},
        {"autoStartFocus", true, I(0), true, true},
        {"distractingApps", L{"a"}, T("b"), L{"a"}, L{"a"}},
        {"appleMusicPlaylist", T("x"), L{"y"}, T("x"), T("x")},
        // With nothing stored anything is written; the load then reads the default for it.
        {"focusMinutes", nothing, T("abc"), T("abc"), I(25)},
        {"appearance", nothing, T("dark"), T("dark"), T("dark")},
        {"appearance", T("system"), T("dark"), T("dark"), T("dark")},
        // Imported values are repaired like stored ones, and the repair is written.
        {"focusMinutes", nothing, I(500), I(120), I(120)},
        {"distractingSites", L{}, L{"WWW.News.example"}, L{"news.example"}, L{"news.example"}},
        // Never imported, whatever is stored.
        {"focusModeEnabled", true, false, true, true},
        {"focusOnShortcut", T("Mine"), T("Theirs"), T("Mine"), T("Mine")},
        {"focusOffShortcut", nothing, T("Theirs"), nothing, T()},
    };
    // Each case imports a single key into a store that holds at most that key.
    for (const auto& c : cases) {
        const Setting& s = settingFor(c.key);
        const std::string label = std::string(c.key) + " importing " + describe(c.incoming);
        RecordingDefaults defaults;
        if (c.stored) {
            defaults.MemoryDefaults::setValue(c.key, *c.stored);
        }
        AppSettings settings(defaults);
        // For example, focusMinutes stored as 30 with true incoming: a bool does not fit a number,
        // so the import skips it and 30 stays. Stored 30 with 45.0 incoming: the double is
        // written, the live value changes to 45, and the live set writes qint64 45 over it.
        settings.importValues({{c.key, SettingValue(c.incoming)}});
        EXPECT_EQ(defaults.value(c.key), c.storedAfter) << label;
        EXPECT_EQ(s.get(settings), c.live) << label;
        // Every other setting keeps nothing stored.
        EXPECT_EQ(defaults.values().size(), c.storedAfter ? 1 : 0) << label;
    }
}

TEST(AppSettings, ImportBringsTheLiveObjectUpToDateWithOneSetPerChangedSetting)
{
    // The store starts with appearance "system" and musicVolume 0.8, so importing dark and 0.3
    // changes both.
    RecordingDefaults defaults;
    defaults.MemoryDefaults::setValue("appearance", T("system"));
    defaults.MemoryDefaults::setValue("musicVolume", 0.8);
    AppSettings settings(defaults);
    CallbackLog callbacks(settings);
    int appearanceSignals = 0;
    int minutesSignals = 0;
    QObject::connect(&settings, &AppSettings::appearanceChanged, [&] { ++appearanceSignals; });
    QObject::connect(&settings, &AppSettings::focusMinutesChanged, [&] { ++minutesSignals; });

    // timerStyle imports the value already live, so it is written but the live object sets
    // nothing. currentTaskID and focusModeEnabled are never written.
    settings.importValues({
        {"appearance", SettingValue(T("dark"))},
        {"musicVolume", SettingValue(0.3)},
        {"musicSource", SettingValue(T("spotify"))},
        {"focusMinutes", SettingValue(I(500))},
        {"timerStyle", SettingValue(T("ring"))},
        {"currentTaskID", SettingValue(T("ignored"))},
        {"focusModeEnabled", SettingValue(true)},
    });

    EXPECT_EQ(settings.appearance(), AppearanceMode::dark);
    EXPECT_EQ(settings.musicVolume(), 0.3);
    EXPECT_EQ(settings.musicSource(), MusicSource::spotify);
    // The imported 500 is clamped to 120, the same as a stored value would be.
    EXPECT_EQ(settings.focusMinutes(), 120);
    EXPECT_FALSE(settings.focusModeEnabled());
    EXPECT_EQ(defaults.value("currentTaskID"), std::nullopt);
    // One callback per changed setting, in field order; the music callback once for each of
    // its two changed settings.
    EXPECT_EQ(callbacks.runs,
              (std::vector{Callback::appearance, Callback::music, Callback::music}));
    EXPECT_EQ(appearanceSignals, 1);
    EXPECT_EQ(minutesSignals, 1);
    // Imported keys in field order, the fresh load's repair, then the live object's sets.
    EXPECT_EQ(
        defaults.writes,
        (QStringList{"focusMinutes", "timerStyle", "appearance", "musicSource", "musicVolume",
                     "focusMinutes", "focusMinutes", "appearance", "musicSource", "musicVolume"}));
}

// Importing the export rewrites every exported key in table order. Since no value differs, no
// callback runs and the export stays the same.
TEST(AppSettings, ImportingWhatIsStoredRewritesItAndChangesNothing)
{
    RecordingDefaults defaults;
    AppSettings settings(defaults);
    settings.setFocusMinutes(40);
    settings.setAppearance(AppearanceMode::light);
    settings.setDistractingApps(L{"com.example.chat"});
    settings.setMusicVolume(0.5);
    const auto exported = settings.exportValues();
    // Cleared so the check below sees only the import's writes.
    defaults.writes.clear();
    // The log is installed after the sets, so it records only what the import runs.
    CallbackLog callbacks(settings);

    settings.importValues(exported);
    EXPECT_EQ(defaults.writes,
              (QStringList{"focusMinutes", "appearance", "musicVolume", "distractingApps"}));
    EXPECT_TRUE(callbacks.runs.empty());
    EXPECT_EQ(settings.exportValues(), exported);
}
