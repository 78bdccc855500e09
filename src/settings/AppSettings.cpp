#include "AppSettings.h"

#include "PhaseSymbol.h"
#include "core/records/AppUsage.h"
#include "core/records/DurationPreset.h"
#include "core/text/SiteRule.h"
#include "core/text/TextRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace pendril {

namespace {

// The keys, equal to the settings' names.
namespace Key {
const QString focusMinutes = QStringLiteral("focusMinutes");
const QString shortBreakMinutes = QStringLiteral("shortBreakMinutes");
const QString longBreakMinutes = QStringLiteral("longBreakMinutes");
const QString sessionsBeforeLongBreak = QStringLiteral("sessionsBeforeLongBreak");
const QString autoStartBreaks = QStringLiteral("autoStartBreaks");
const QString autoStartFocus = QStringLiteral("autoStartFocus");
const QString playEndSound = QStringLiteral("playEndSound");
const QString notificationsEnabled = QStringLiteral("notificationsEnabled");
const QString timerStyle = QStringLiteral("timerStyle");
const QString menuBarDisplay = QStringLiteral("menuBarDisplay");
const QString appearance = QStringLiteral("appearance");
const QString glassLevel = QStringLiteral("glassLevel");
const QString focusSymbol = QStringLiteral("focusSymbol");
const QString breakSymbol = QStringLiteral("breakSymbol");
const QString musicSource = QStringLiteral("musicSource");
const QString ambientSound = QStringLiteral("ambientSound");
const QString musicVolume = QStringLiteral("musicVolume");
const QString autoPlayMusic = QStringLiteral("autoPlayMusic");
const QString pauseMusicOnBreaks = QStringLiteral("pauseMusicOnBreaks");
const QString appleMusicPlaylist = QStringLiteral("appleMusicPlaylist");
const QString spotifyPlaylist = QStringLiteral("spotifyPlaylist");
const QString dailyGoalMinutes = QStringLiteral("dailyGoalMinutes");
const QString dayStartHour = QStringLiteral("dayStartHour");
const QString streakFreezesEnabled = QStringLiteral("streakFreezesEnabled");
const QString autoClearCompletedTasks = QStringLiteral("autoClearCompletedTasks");
const QString focusGuardMode = QStringLiteral("focusGuardMode");
const QString distractingApps = QStringLiteral("distractingApps");
const QString distractingSites = QStringLiteral("distractingSites");
const QString driftGraceSeconds = QStringLiteral("driftGraceSeconds");
const QString focusModeEnabled = QStringLiteral("focusModeEnabled");
const QString focusOnShortcut = QStringLiteral("focusOnShortcut");
const QString focusOffShortcut = QStringLiteral("focusOffShortcut");
const QString keepFocusModeDuringBreaks = QStringLiteral("keepFocusModeDuringBreaks");
const QString calendarEnabled = QStringLiteral("calendarEnabled");
const QString ignoredCalendarIDs = QStringLiteral("ignoredCalendarIDs");
const QString fitSessionsToCalendar = QStringLiteral("fitSessionsToCalendar");
const QString meetingBufferMinutes = QStringLiteral("meetingBufferMinutes");
} // namespace Key

constexpr qsizetype playlistLimit = 300;
constexpr qsizetype appIdentifierLimit = 255;
constexpr qsizetype distractingLimit = 200;
constexpr double defaultMusicVolume = 0.6;

// Reading a stored value for a setting: a value of another kind gives the fallback and is left
// stored. An integer is also read where a double is expected, and a whole double within range
// where an integer is; a Boolean is only ever a Boolean.

qint64 readSetting(const Defaults& defaults, const QString& key, qint64 fallback)
{
    const auto stored = defaults.value(key);
    if (!stored) {
        return fallback;
    }
    if (const auto* integer = std::get_if<qint64>(&*stored)) {
        return *integer;
    }
    if (const auto* number = std::get_if<double>(&*stored)) {
        // 2^63 is exactly representable; every whole double below it converts without overflow.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -limit &&
            *number < limit) {
            return static_cast<qint64>(*number);
        }
    }
    return fallback;
}

double readSetting(const Defaults& defaults, const QString& key, double fallback)
{
    const auto stored = defaults.value(key);
    if (!stored) {
        return fallback;
    }
    if (const auto* number = std::get_if<double>(&*stored)) {
        return *number;
    }
    if (const auto* integer = std::get_if<qint64>(&*stored)) {
        return static_cast<double>(*integer);
    }
    return fallback;
}

template <typename Value>
requires(std::is_same_v<Value, bool> || std::is_same_v<Value, QString> ||
         std::is_same_v<Value, QStringList>) Value
    readSetting(const Defaults& defaults, const QString& key, const Value& fallback)
{
    const auto stored = defaults.value(key);
    if (stored) {
        if (const auto* value = std::get_if<Value>(&*stored)) {
            return *value;
        }
    }
    return fallback;
}

template <typename Option>
requires std::is_enum_v<Option> Option readSetting(const Defaults& defaults, const QString& key,
                                                   Option fallback)
{
    const auto text = readSetting(defaults, key, QString());
    return optionFromRawValue<Option>(text).value_or(fallback);
}

// An earlier version stored the menu-bar choice "ring", which showed the icon alone.
MenuBarDisplay readSetting(const Defaults& defaults, const QString& key, MenuBarDisplay fallback)
{
    if (readSetting(defaults, key, QString()) == QLatin1StringView("ring")) {
        return MenuBarDisplay::iconOnly;
    }
    return readSetting<MenuBarDisplay>(defaults, key, fallback);
}

// The stored form of a value: options as their raw text, everything else in its own kind.
template <typename Value> DefaultsValue storedForm(const Value& value)
{
    if constexpr (std::is_enum_v<Value>) {
        return rawValue(value);
    } else {
        return value;
    }
}

// Equality of settings values: doubles numerically (NaN never equal), texts canonically.
template <typename Value> bool sameValue(const Value& a, const Value& b)
{
    return a == b;
}

template <> bool sameValue(const QString& a, const QString& b)
{
    return TextRules::canonicallyEqual(a, b);
}

template <> bool sameValue(const QStringList& a, const QStringList& b)
{
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const QString& x, const QString& y) { return TextRules::canonicallyEqual(x, y); });
}

// Drops entries canonically equal to an earlier one and keeps at most the first `limit`.
QStringList firstDistinct(const QStringList& entries, qsizetype limit)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& entry : entries) {
        if (kept.size() == limit) {
            break;
        }
        const QString canonical = TextRules::canonical(entry);
        if (!seen.contains(canonical)) {
            seen.insert(canonical);
            kept.append(entry);
        }
    }
    return kept;
}

} // namespace

template <typename Visit> void AppSettings::forEachSetting(Visit&& visit)
{
    visit(Key::focusMinutes, &AppSettings::m_focusMinutes, &AppSettings::setFocusMinutes);
    visit(Key::shortBreakMinutes, &AppSettings::m_shortBreakMinutes,
          &AppSettings::setShortBreakMinutes);
    visit(Key::longBreakMinutes, &AppSettings::m_longBreakMinutes,
          &AppSettings::setLongBreakMinutes);
    visit(Key::sessionsBeforeLongBreak, &AppSettings::m_sessionsBeforeLongBreak,
          &AppSettings::setSessionsBeforeLongBreak);
    visit(Key::autoStartBreaks, &AppSettings::m_autoStartBreaks, &AppSettings::setAutoStartBreaks);
    visit(Key::autoStartFocus, &AppSettings::m_autoStartFocus, &AppSettings::setAutoStartFocus);
    visit(Key::playEndSound, &AppSettings::m_playEndSound, &AppSettings::setPlayEndSound);
    visit(Key::notificationsEnabled, &AppSettings::m_notificationsEnabled,
          &AppSettings::setNotificationsEnabled);
    visit(Key::timerStyle, &AppSettings::m_timerStyle, &AppSettings::setTimerStyle);
    visit(Key::menuBarDisplay, &AppSettings::m_menuBarDisplay, &AppSettings::setMenuBarDisplay);
    visit(Key::appearance, &AppSettings::m_appearance, &AppSettings::setAppearance);
    visit(Key::glassLevel, &AppSettings::m_glassLevel, &AppSettings::setGlassLevel);
    visit(Key::focusSymbol, &AppSettings::m_focusSymbol, &AppSettings::setFocusSymbol);
    visit(Key::breakSymbol, &AppSettings::m_breakSymbol, &AppSettings::setBreakSymbol);
    visit(Key::musicSource, &AppSettings::m_musicSource, &AppSettings::setMusicSource);
    visit(Key::ambientSound, &AppSettings::m_ambientSound, &AppSettings::setAmbientSound);
    visit(Key::musicVolume, &AppSettings::m_musicVolume, &AppSettings::setMusicVolume);
    visit(Key::autoPlayMusic, &AppSettings::m_autoPlayMusic, &AppSettings::setAutoPlayMusic);
    visit(Key::pauseMusicOnBreaks, &AppSettings::m_pauseMusicOnBreaks,
          &AppSettings::setPauseMusicOnBreaks);
    visit(Key::appleMusicPlaylist, &AppSettings::m_appleMusicPlaylist,
          &AppSettings::setAppleMusicPlaylist);
    visit(Key::spotifyPlaylist, &AppSettings::m_spotifyPlaylist, &AppSettings::setSpotifyPlaylist);
    visit(Key::dailyGoalMinutes, &AppSettings::m_dailyGoalMinutes,
          &AppSettings::setDailyGoalMinutes);
    visit(Key::dayStartHour, &AppSettings::m_dayStartHour, &AppSettings::setDayStartHour);
    visit(Key::streakFreezesEnabled, &AppSettings::m_streakFreezesEnabled,
          &AppSettings::setStreakFreezesEnabled);
    visit(Key::autoClearCompletedTasks, &AppSettings::m_autoClearCompletedTasks,
          &AppSettings::setAutoClearCompletedTasks);
    visit(Key::focusGuardMode, &AppSettings::m_focusGuardMode, &AppSettings::setFocusGuardMode);
    visit(Key::distractingApps, &AppSettings::m_distractingApps, &AppSettings::setDistractingApps);
    visit(Key::distractingSites, &AppSettings::m_distractingSites,
          &AppSettings::setDistractingSites);
    visit(Key::driftGraceSeconds, &AppSettings::m_driftGraceSeconds,
          &AppSettings::setDriftGraceSeconds);
    visit(Key::focusModeEnabled, &AppSettings::m_focusModeEnabled,
          &AppSettings::setFocusModeEnabled);
    visit(Key::focusOnShortcut, &AppSettings::m_focusOnShortcut, &AppSettings::setFocusOnShortcut);
    visit(Key::focusOffShortcut, &AppSettings::m_focusOffShortcut,
          &AppSettings::setFocusOffShortcut);
    visit(Key::keepFocusModeDuringBreaks, &AppSettings::m_keepFocusModeDuringBreaks,
          &AppSettings::setKeepFocusModeDuringBreaks);
    visit(Key::calendarEnabled, &AppSettings::m_calendarEnabled, &AppSettings::setCalendarEnabled);
    visit(Key::ignoredCalendarIDs, &AppSettings::m_ignoredCalendarIDs,
          &AppSettings::setIgnoredCalendarIDs);
    visit(Key::fitSessionsToCalendar, &AppSettings::m_fitSessionsToCalendar,
          &AppSettings::setFitSessionsToCalendar);
    visit(Key::meetingBufferMinutes, &AppSettings::m_meetingBufferMinutes,
          &AppSettings::setMeetingBufferMinutes);
}

AppSettings::AppSettings(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    read();
    sanitize();
}

const QStringList& AppSettings::persistedKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        forEachSetting([&](const QString& key, auto, auto) { all.append(key); });
        return all;
    }();
    return keys;
}

const QSet<QString>& AppSettings::keysNotImported()
{
    static const QSet<QString> keys{Key::focusModeEnabled, Key::focusOnShortcut,
                                    Key::focusOffShortcut};
    return keys;
}

QMap<QString, SettingValue> AppSettings::exportValues() const
{
    QMap<QString, SettingValue> values;
    for (const QString& key : persistedKeys()) {
        if (const auto value = SettingValue::fromDefaultsValue(m_defaults.value(key))) {
            values.insert(key, *value);
        }
    }
    return values;
}

void AppSettings::importValues(const QMap<QString, SettingValue>& values)
{
    // An integer and a double are one kind here, so a volume of 1 may replace 0.8.
    const auto isNumber = [](const DefaultsValue& value) {
        return std::holds_alternative<qint64>(value) || std::holds_alternative<double>(value);
    };
    const auto sameKind = [&](const DefaultsValue& a, const DefaultsValue& b) {
        return a.index() == b.index() || (isNumber(a) && isNumber(b));
    };
    for (const QString& key : persistedKeys()) {
        const auto incoming = values.constFind(key);
        if (keysNotImported().contains(key) || incoming == values.cend()) {
            continue;
        }
        const auto stored = m_defaults.value(key);
        if (stored && !sameKind(*stored, incoming->defaultsValue())) {
            continue;
        }
        m_defaults.setValue(key, incoming->defaultsValue());
    }
    reload();
}

void AppSettings::reload()
{
    // The fresh object repairs what needs repair and writes it back; it has no callbacks.
    const AppSettings fresh(m_defaults);
    forEachSetting([&](const QString&, auto field, auto setter) {
        if (!sameValue(this->*field, fresh.*field)) {
            (this->*setter)(fresh.*field);
        }
    });
}

void AppSettings::read()
{
    // Reading never writes: a key with nothing stored stays unstored.
    forEachSetting([this](const QString& key, auto field, auto) {
        this->*field = readSetting(m_defaults, key, this->*field);
    });
}

void AppSettings::sanitize()
{
    const auto clamp = [this](qint64 value, qint64 low, qint64 high,
                              void (AppSettings::*setter)(qint64)) {
        const qint64 clamped = std::clamp(value, low, high);
        if (clamped != value) {
            (this->*setter)(clamped);
        }
    };
    const auto focus = DurationPreset::range(Phase::focus);
    const auto shortBreak = DurationPreset::range(Phase::shortBreak);
    const auto longBreak = DurationPreset::range(Phase::longBreak);
    clamp(m_focusMinutes, focus.lower, focus.upper, &AppSettings::setFocusMinutes);
    clamp(m_shortBreakMinutes, shortBreak.lower, shortBreak.upper,
          &AppSettings::setShortBreakMinutes);
    clamp(m_longBreakMinutes, longBreak.lower, longBreak.upper, &AppSettings::setLongBreakMinutes);
    clamp(m_sessionsBeforeLongBreak, 2, 8, &AppSettings::setSessionsBeforeLongBreak);
    clamp(m_dailyGoalMinutes, 10, 600, &AppSettings::setDailyGoalMinutes);
    clamp(m_dayStartHour, 0, 6, &AppSettings::setDayStartHour);
    clamp(m_driftGraceSeconds, 0, 120, &AppSettings::setDriftGraceSeconds);
    clamp(m_meetingBufferMinutes, 0, 15, &AppSettings::setMeetingBufferMinutes);

    // An empty symbol name is left alone: it is not an unknown symbol.
    if (!m_focusSymbol.isEmpty() && !PhaseSymbol::isChoice(m_focusSymbol)) {
        setFocusSymbol(QStringLiteral("eye"));
    }
    if (!m_breakSymbol.isEmpty() && !PhaseSymbol::isChoice(m_breakSymbol)) {
        setBreakSymbol(QStringLiteral("cup.and.saucer"));
    }

    if (std::isnan(m_musicVolume) || m_musicVolume < 0 || m_musicVolume > 1) {
        setMusicVolume(defaultMusicVolume);
    }

    if (TextRules::characterCount(m_appleMusicPlaylist) > playlistLimit) {
        setAppleMusicPlaylist(TextRules::leftCharacters(m_appleMusicPlaylist, playlistLimit));
    }
    if (TextRules::characterCount(m_spotifyPlaylist) > playlistLimit) {
        setSpotifyPlaylist(TextRules::leftCharacters(m_spotifyPlaylist, playlistLimit));
    }

    QStringList apps;
    for (const QString& app : m_distractingApps) {
        const qsizetype length = TextRules::characterCount(app);
        if (length >= 1 && length <= appIdentifierLimit) {
            apps.append(app);
        }
    }
    apps = firstDistinct(apps, distractingLimit);
    if (apps != m_distractingApps) {
        setDistractingApps(apps);
    }

    // Normalized before repeats are dropped, so two forms of one site count as one.
    QStringList sites;
    for (const QString& site : m_distractingSites) {
        if (const auto rule = SiteRule::normalize(site)) {
            sites.append(*rule);
        }
    }
    sites = firstDistinct(sites, distractingLimit);
    if (sites != m_distractingSites) {
        setDistractingSites(sites);
    }
}

template <typename Value>
void AppSettings::assign(Value& field, const Value& value, const QString& key,
                         void (AppSettings::*changed)(), const Callback* callback)
{
    const bool differs = !sameValue(field, value);
    field = value;
    m_defaults.setValue(key, storedForm(value));
    if (callback && *callback) {
        (*callback)();
    }
    if (differs) {
        emit(this->*changed)();
    }
}

void AppSettings::setFocusMinutes(qint64 minutes)
{
    assign(m_focusMinutes, minutes, Key::focusMinutes, &AppSettings::focusMinutesChanged);
}

void AppSettings::setShortBreakMinutes(qint64 minutes)
{
    assign(m_shortBreakMinutes, minutes, Key::shortBreakMinutes,
           &AppSettings::shortBreakMinutesChanged);
}

void AppSettings::setLongBreakMinutes(qint64 minutes)
{
    assign(m_longBreakMinutes, minutes, Key::longBreakMinutes,
           &AppSettings::longBreakMinutesChanged);
}

void AppSettings::setSessionsBeforeLongBreak(qint64 sessions)
{
    assign(m_sessionsBeforeLongBreak, sessions, Key::sessionsBeforeLongBreak,
           &AppSettings::sessionsBeforeLongBreakChanged);
}

void AppSettings::setAutoStartBreaks(bool on)
{
    assign(m_autoStartBreaks, on, Key::autoStartBreaks, &AppSettings::autoStartBreaksChanged);
}

void AppSettings::setAutoStartFocus(bool on)
{
    assign(m_autoStartFocus, on, Key::autoStartFocus, &AppSettings::autoStartFocusChanged);
}

void AppSettings::setPlayEndSound(bool on)
{
    assign(m_playEndSound, on, Key::playEndSound, &AppSettings::playEndSoundChanged);
}

void AppSettings::setNotificationsEnabled(bool on)
{
    assign(m_notificationsEnabled, on, Key::notificationsEnabled,
           &AppSettings::notificationsEnabledChanged, &onNotificationsChange);
}

void AppSettings::setTimerStyle(TimerStyle style)
{
    assign(m_timerStyle, style, Key::timerStyle, &AppSettings::timerStyleChanged);
}

void AppSettings::setMenuBarDisplay(MenuBarDisplay display)
{
    assign(m_menuBarDisplay, display, Key::menuBarDisplay, &AppSettings::menuBarDisplayChanged);
}

void AppSettings::setAppearance(AppearanceMode mode)
{
    assign(m_appearance, mode, Key::appearance, &AppSettings::appearanceChanged,
           &onAppearanceChange);
}

void AppSettings::setGlassLevel(GlassLevel level)
{
    assign(m_glassLevel, level, Key::glassLevel, &AppSettings::glassLevelChanged);
}

void AppSettings::setFocusSymbol(const QString& name)
{
    assign(m_focusSymbol, name, Key::focusSymbol, &AppSettings::focusSymbolChanged);
}

void AppSettings::setBreakSymbol(const QString& name)
{
    assign(m_breakSymbol, name, Key::breakSymbol, &AppSettings::breakSymbolChanged);
}

void AppSettings::setMusicSource(MusicSource source)
{
    assign(m_musicSource, source, Key::musicSource, &AppSettings::musicSourceChanged,
           &onMusicSettingsChange);
}

void AppSettings::setAmbientSound(AmbientSound sound)
{
    assign(m_ambientSound, sound, Key::ambientSound, &AppSettings::ambientSoundChanged,
           &onMusicSettingsChange);
}

void AppSettings::setMusicVolume(double volume)
{
    assign(m_musicVolume, volume, Key::musicVolume, &AppSettings::musicVolumeChanged,
           &onMusicSettingsChange);
}

void AppSettings::setAutoPlayMusic(bool on)
{
    assign(m_autoPlayMusic, on, Key::autoPlayMusic, &AppSettings::autoPlayMusicChanged);
}

void AppSettings::setPauseMusicOnBreaks(bool on)
{
    assign(m_pauseMusicOnBreaks, on, Key::pauseMusicOnBreaks,
           &AppSettings::pauseMusicOnBreaksChanged);
}

void AppSettings::setAppleMusicPlaylist(const QString& link)
{
    assign(m_appleMusicPlaylist, link, Key::appleMusicPlaylist,
           &AppSettings::appleMusicPlaylistChanged);
}

void AppSettings::setSpotifyPlaylist(const QString& link)
{
    assign(m_spotifyPlaylist, link, Key::spotifyPlaylist, &AppSettings::spotifyPlaylistChanged);
}

void AppSettings::setDailyGoalMinutes(qint64 minutes)
{
    assign(m_dailyGoalMinutes, minutes, Key::dailyGoalMinutes,
           &AppSettings::dailyGoalMinutesChanged);
}

void AppSettings::setDayStartHour(qint64 hour)
{
    assign(m_dayStartHour, hour, Key::dayStartHour, &AppSettings::dayStartHourChanged);
}

void AppSettings::setStreakFreezesEnabled(bool on)
{
    assign(m_streakFreezesEnabled, on, Key::streakFreezesEnabled,
           &AppSettings::streakFreezesEnabledChanged);
}

void AppSettings::setAutoClearCompletedTasks(bool on)
{
    assign(m_autoClearCompletedTasks, on, Key::autoClearCompletedTasks,
           &AppSettings::autoClearCompletedTasksChanged);
}

void AppSettings::setFocusGuardMode(FocusGuardMode mode)
{
    assign(m_focusGuardMode, mode, Key::focusGuardMode, &AppSettings::focusGuardModeChanged,
           &onFocusGuardChange);
}

void AppSettings::setDistractingApps(const QStringList& bundleIDs)
{
    assign(m_distractingApps, bundleIDs, Key::distractingApps, &AppSettings::distractingAppsChanged,
           &onFocusGuardChange);
}

void AppSettings::setDistractingSites(const QStringList& rules)
{
    assign(m_distractingSites, rules, Key::distractingSites, &AppSettings::distractingSitesChanged,
           &onFocusGuardChange);
}

void AppSettings::setDriftGraceSeconds(qint64 seconds)
{
    assign(m_driftGraceSeconds, seconds, Key::driftGraceSeconds,
           &AppSettings::driftGraceSecondsChanged);
}

void AppSettings::setFocusModeEnabled(bool on)
{
    assign(m_focusModeEnabled, on, Key::focusModeEnabled, &AppSettings::focusModeEnabledChanged,
           &onFocusModeChange);
}

void AppSettings::setFocusOnShortcut(const QString& name)
{
    assign(m_focusOnShortcut, name, Key::focusOnShortcut, &AppSettings::focusOnShortcutChanged,
           &onFocusModeChange);
}

void AppSettings::setFocusOffShortcut(const QString& name)
{
    assign(m_focusOffShortcut, name, Key::focusOffShortcut, &AppSettings::focusOffShortcutChanged,
           &onFocusModeChange);
}

void AppSettings::setKeepFocusModeDuringBreaks(bool on)
{
    assign(m_keepFocusModeDuringBreaks, on, Key::keepFocusModeDuringBreaks,
           &AppSettings::keepFocusModeDuringBreaksChanged, &onFocusModeChange);
}

void AppSettings::setCalendarEnabled(bool on)
{
    assign(m_calendarEnabled, on, Key::calendarEnabled, &AppSettings::calendarEnabledChanged,
           &onCalendarChange);
}

void AppSettings::setIgnoredCalendarIDs(const QStringList& ids)
{
    assign(m_ignoredCalendarIDs, ids, Key::ignoredCalendarIDs,
           &AppSettings::ignoredCalendarIDsChanged, &onCalendarChange);
}

void AppSettings::setFitSessionsToCalendar(bool on)
{
    assign(m_fitSessionsToCalendar, on, Key::fitSessionsToCalendar,
           &AppSettings::fitSessionsToCalendarChanged);
}

void AppSettings::setMeetingBufferMinutes(qint64 minutes)
{
    assign(m_meetingBufferMinutes, minutes, Key::meetingBufferMinutes,
           &AppSettings::meetingBufferMinutesChanged);
}

TimerConfig AppSettings::timerConfig() const
{
    return TimerConfig{
        static_cast<double>(m_focusMinutes),
        static_cast<double>(m_shortBreakMinutes),
        static_cast<double>(m_longBreakMinutes),
        m_sessionsBeforeLongBreak,
        m_autoStartBreaks,
        m_autoStartFocus,
    };
}

QSet<QString> AppSettings::distractingSet() const
{
    QSet<QString> ids(m_distractingApps.cbegin(), m_distractingApps.cend());
    for (const QString& rule : m_distractingSites) {
        ids.insert(AppUsage::siteID(rule));
    }
    return ids;
}

std::optional<DurationPreset> AppSettings::activePreset() const
{
    return DurationPreset::matching(m_focusMinutes, m_shortBreakMinutes, m_longBreakMinutes);
}

void AppSettings::setMinutes(qint64 minutes, Phase phase)
{
    const auto range = DurationPreset::range(phase);
    const qint64 clamped = std::clamp(minutes, range.lower, range.upper);
    switch (phase) {
    case Phase::focus:
        setFocusMinutes(clamped);
        return;
    case Phase::shortBreak:
        setShortBreakMinutes(clamped);
        return;
    case Phase::longBreak:
        setLongBreakMinutes(clamped);
        return;
    }
}

void AppSettings::apply(const DurationPreset& preset)
{
    setMinutes(preset.focusMinutes, Phase::focus);
    setMinutes(preset.shortBreakMinutes, Phase::shortBreak);
    setMinutes(preset.longBreakMinutes, Phase::longBreak);
}

} // namespace pendril
