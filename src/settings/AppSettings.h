#pragma once

#include "SettingsOptions.h"
#include "core/records/DurationPreset.h"
#include "core/records/Phase.h"
#include "core/records/TimerConfig.h"
#include "core/storage/Defaults.h"
#include "core/storage/SettingValue.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <variant>

namespace pendril {

// The user's 37 settings, each kept in the user defaults under a key equal to its name. Values
// are read and repaired once at creation; from then on every set writes its key at once, runs
// the setting's change callback (if any) and notifies observers when the value changed.
//
// Setters never check or clamp what they are given: ranges are enforced when the settings are
// read, and by setMinutes and apply.
class AppSettings : public QObject {
    Q_OBJECT

public:
    // Reads the settings from `defaults` (which must outlive this object) and writes back the
    // values it had to repair; keys with nothing stored stay unstored.
    explicit AppSettings(Defaults& defaults, QObject* parent = nullptr);

    // The 37 keys in their fixed order: the order of reading, of migration and of comparison
    // after an import.
    static const QStringList& persistedKeys();

    // The keys an import never writes: the Do Not Disturb switch and its two shortcuts belong
    // to this machine. An export still includes them.
    static const QSet<QString>& keysNotImported();

    // The settings as a backup carries them: every stored settings key with its stored value,
    // also one that the next load would repair. Keys never written are left out.
    QMap<QString, SettingValue> exportValues() const;

    // Writes a backup's settings into the defaults, then brings this object up to date with one
    // ordinary set (callback included) per setting whose value changed. A key not imported, a
    // key outside the settings, or a value whose kind differs from the stored one (an integer
    // and a double count as one kind) is skipped.
    void importValues(const QMap<QString, SettingValue>& values);

    // Run inside the set of the settings they cover, after the key is written, on every set.
    std::function<void()> onMusicSettingsChange;
    std::function<void()> onAppearanceChange;
    std::function<void()> onNotificationsChange;
    std::function<void()> onFocusGuardChange;
    std::function<void()> onFocusModeChange;
    std::function<void()> onCalendarChange;

    qint64 focusMinutes() const { return integer(Setting::focusMinutes); }
    qint64 shortBreakMinutes() const { return integer(Setting::shortBreakMinutes); }
    qint64 longBreakMinutes() const { return integer(Setting::longBreakMinutes); }
    qint64 sessionsBeforeLongBreak() const { return integer(Setting::sessionsBeforeLongBreak); }
    bool autoStartBreaks() const { return flag(Setting::autoStartBreaks); }
    bool autoStartFocus() const { return flag(Setting::autoStartFocus); }
    bool playEndSound() const { return flag(Setting::playEndSound); }
    bool notificationsEnabled() const { return flag(Setting::notificationsEnabled); }
    TimerStyle timerStyle() const { return option<TimerStyle>(Setting::timerStyle); }
    MenuBarDisplay menuBarDisplay() const
    {
        return option<MenuBarDisplay>(Setting::menuBarDisplay);
    }
    AppearanceMode appearance() const { return option<AppearanceMode>(Setting::appearance); }
    GlassLevel glassLevel() const { return option<GlassLevel>(Setting::glassLevel); }
    const QString& focusSymbol() const { return text(Setting::focusSymbol); }
    const QString& breakSymbol() const { return text(Setting::breakSymbol); }
    MusicSource musicSource() const { return option<MusicSource>(Setting::musicSource); }
    AmbientSound ambientSound() const { return option<AmbientSound>(Setting::ambientSound); }
    double musicVolume() const { return number(Setting::musicVolume); }
    bool autoPlayMusic() const { return flag(Setting::autoPlayMusic); }
    bool pauseMusicOnBreaks() const { return flag(Setting::pauseMusicOnBreaks); }
    const QString& appleMusicPlaylist() const { return text(Setting::appleMusicPlaylist); }
    const QString& spotifyPlaylist() const { return text(Setting::spotifyPlaylist); }
    qint64 dailyGoalMinutes() const { return integer(Setting::dailyGoalMinutes); }
    qint64 dayStartHour() const { return integer(Setting::dayStartHour); }
    bool streakFreezesEnabled() const { return flag(Setting::streakFreezesEnabled); }
    bool autoClearCompletedTasks() const { return flag(Setting::autoClearCompletedTasks); }
    FocusGuardMode focusGuardMode() const
    {
        return option<FocusGuardMode>(Setting::focusGuardMode);
    }
    const QStringList& distractingApps() const { return list(Setting::distractingApps); }
    const QStringList& distractingSites() const { return list(Setting::distractingSites); }
    qint64 driftGraceSeconds() const { return integer(Setting::driftGraceSeconds); }
    bool focusModeEnabled() const { return flag(Setting::focusModeEnabled); }
    const QString& focusOnShortcut() const { return text(Setting::focusOnShortcut); }
    const QString& focusOffShortcut() const { return text(Setting::focusOffShortcut); }
    bool keepFocusModeDuringBreaks() const { return flag(Setting::keepFocusModeDuringBreaks); }
    bool calendarEnabled() const { return flag(Setting::calendarEnabled); }
    const QStringList& ignoredCalendarIDs() const { return list(Setting::ignoredCalendarIDs); }
    bool fitSessionsToCalendar() const { return flag(Setting::fitSessionsToCalendar); }
    qint64 meetingBufferMinutes() const { return integer(Setting::meetingBufferMinutes); }

    void setFocusMinutes(qint64 minutes) { set(Setting::focusMinutes, minutes); }
    void setShortBreakMinutes(qint64 minutes) { set(Setting::shortBreakMinutes, minutes); }
    void setLongBreakMinutes(qint64 minutes) { set(Setting::longBreakMinutes, minutes); }
    void setSessionsBeforeLongBreak(qint64 sessions)
    {
        set(Setting::sessionsBeforeLongBreak, sessions);
    }
    void setAutoStartBreaks(bool on) { set(Setting::autoStartBreaks, on); }
    void setAutoStartFocus(bool on) { set(Setting::autoStartFocus, on); }
    void setPlayEndSound(bool on) { set(Setting::playEndSound, on); }
    void setNotificationsEnabled(bool on) { set(Setting::notificationsEnabled, on); }
    void setTimerStyle(TimerStyle style) { set(Setting::timerStyle, qint64(style)); }
    void setMenuBarDisplay(MenuBarDisplay display)
    {
        set(Setting::menuBarDisplay, qint64(display));
    }
    void setAppearance(AppearanceMode mode) { set(Setting::appearance, qint64(mode)); }
    void setGlassLevel(GlassLevel level) { set(Setting::glassLevel, qint64(level)); }
    void setFocusSymbol(const QString& name) { set(Setting::focusSymbol, name); }
    void setBreakSymbol(const QString& name) { set(Setting::breakSymbol, name); }
    void setMusicSource(MusicSource source) { set(Setting::musicSource, qint64(source)); }
    void setAmbientSound(AmbientSound sound) { set(Setting::ambientSound, qint64(sound)); }
    void setMusicVolume(double volume) { set(Setting::musicVolume, volume); }
    void setAutoPlayMusic(bool on) { set(Setting::autoPlayMusic, on); }
    void setPauseMusicOnBreaks(bool on) { set(Setting::pauseMusicOnBreaks, on); }
    void setAppleMusicPlaylist(const QString& link) { set(Setting::appleMusicPlaylist, link); }
    void setSpotifyPlaylist(const QString& link) { set(Setting::spotifyPlaylist, link); }
    void setDailyGoalMinutes(qint64 minutes) { set(Setting::dailyGoalMinutes, minutes); }
    void setDayStartHour(qint64 hour) { set(Setting::dayStartHour, hour); }
    void setStreakFreezesEnabled(bool on) { set(Setting::streakFreezesEnabled, on); }
    void setAutoClearCompletedTasks(bool on) { set(Setting::autoClearCompletedTasks, on); }
    void setFocusGuardMode(FocusGuardMode mode) { set(Setting::focusGuardMode, qint64(mode)); }
    void setDistractingApps(const QStringList& bundleIDs)
    {
        set(Setting::distractingApps, bundleIDs);
    }
    void setDistractingSites(const QStringList& rules) { set(Setting::distractingSites, rules); }
    void setDriftGraceSeconds(qint64 seconds) { set(Setting::driftGraceSeconds, seconds); }
    void setFocusModeEnabled(bool on) { set(Setting::focusModeEnabled, on); }
    void setFocusOnShortcut(const QString& name) { set(Setting::focusOnShortcut, name); }
    void setFocusOffShortcut(const QString& name) { set(Setting::focusOffShortcut, name); }
    void setKeepFocusModeDuringBreaks(bool on) { set(Setting::keepFocusModeDuringBreaks, on); }
    void setCalendarEnabled(bool on) { set(Setting::calendarEnabled, on); }
    void setIgnoredCalendarIDs(const QStringList& ids) { set(Setting::ignoredCalendarIDs, ids); }
    void setFitSessionsToCalendar(bool on) { set(Setting::fitSessionsToCalendar, on); }
    void setMeetingBufferMinutes(qint64 minutes) { set(Setting::meetingBufferMinutes, minutes); }

    // The engine's configuration, built anew from the settings on each call.
    TimerConfig timerConfig() const;

    // The usage ids that count as distracting: each app's id as it is, and "site:" + each site
    // rule. An app id that begins with "site:" is not told apart from a site's.
    QSet<QString> distractingSet() const;

    // The built-in preset with exactly the current three phase lengths, or none.
    std::optional<DurationPreset> activePreset() const;

    // Sets the phase's minutes, clamped to the phase's range (focus 1...120, breaks 1...60).
    void setMinutes(qint64 minutes, Phase phase);

    // Sets the focus, short-break and long-break minutes from the preset, in that order, each
    // clamped to its range and each an ordinary set.
    void apply(const DurationPreset& preset);

signals:
    void focusMinutesChanged();
    void shortBreakMinutesChanged();
    void longBreakMinutesChanged();
    void sessionsBeforeLongBreakChanged();
    void autoStartBreaksChanged();
    void autoStartFocusChanged();
    void playEndSoundChanged();
    void notificationsEnabledChanged();
    void timerStyleChanged();
    void menuBarDisplayChanged();
    void appearanceChanged();
    void glassLevelChanged();
    void focusSymbolChanged();
    void breakSymbolChanged();
    void musicSourceChanged();
    void ambientSoundChanged();
    void musicVolumeChanged();
    void autoPlayMusicChanged();
    void pauseMusicOnBreaksChanged();
    void appleMusicPlaylistChanged();
    void spotifyPlaylistChanged();
    void dailyGoalMinutesChanged();
    void dayStartHourChanged();
    void streakFreezesEnabledChanged();
    void autoClearCompletedTasksChanged();
    void focusGuardModeChanged();
    void distractingAppsChanged();
    void distractingSitesChanged();
    void driftGraceSecondsChanged();
    void focusModeEnabledChanged();
    void focusOnShortcutChanged();
    void focusOffShortcutChanged();
    void keepFocusModeDuringBreaksChanged();
    void calendarEnabledChanged();
    void ignoredCalendarIDsChanged();
    void fitSessionsToCalendarChanged();
    void meetingBufferMinutesChanged();

private:
    // The settings in their fixed order; one row each in the table in AppSettings.cpp.
    enum class Setting {
        focusMinutes,
        shortBreakMinutes,
        longBreakMinutes,
        sessionsBeforeLongBreak,
        autoStartBreaks,
        autoStartFocus,
        playEndSound,
        notificationsEnabled,
        timerStyle,
        menuBarDisplay,
        appearance,
        glassLevel,
        focusSymbol,
        breakSymbol,
        musicSource,
        ambientSound,
        musicVolume,
        autoPlayMusic,
        pauseMusicOnBreaks,
        appleMusicPlaylist,
        spotifyPlaylist,
        dailyGoalMinutes,
        dayStartHour,
        streakFreezesEnabled,
        autoClearCompletedTasks,
        focusGuardMode,
        distractingApps,
        distractingSites,
        driftGraceSeconds,
        focusModeEnabled,
        focusOnShortcut,
        focusOffShortcut,
        keepFocusModeDuringBreaks,
        calendarEnabled,
        ignoredCalendarIDs,
        fitSessionsToCalendar,
        meetingBufferMinutes,
    };
    static constexpr std::size_t settingCount = 37;
    struct Row;
    static const std::array<Row, settingCount>& table();

    const DefaultsValue& value(Setting setting) const
    {
        return m_values[static_cast<std::size_t>(setting)];
    }
    qint64 integer(Setting setting) const { return std::get<qint64>(value(setting)); }
    bool flag(Setting setting) const { return std::get<bool>(value(setting)); }
    double number(Setting setting) const { return std::get<double>(value(setting)); }
    const QString& text(Setting setting) const { return std::get<QString>(value(setting)); }
    const QStringList& list(Setting setting) const { return std::get<QStringList>(value(setting)); }
    // Options are held as their case's position.
    template <typename Option> Option option(Setting setting) const
    {
        return static_cast<Option>(integer(setting));
    }

    // The one set: store, write the key, run the callback, notify only on a real change.
    void set(Setting setting, DefaultsValue value);

    void read();
    void sanitize();
    // Reads the defaults afresh into a second object and sets every setting that differs.
    void reload();

    Defaults& m_defaults;
    std::array<DefaultsValue, settingCount> m_values;
};

} // namespace pendril
