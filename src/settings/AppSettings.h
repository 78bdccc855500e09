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

#include <functional>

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

    qint64 focusMinutes() const { return m_focusMinutes; }
    qint64 shortBreakMinutes() const { return m_shortBreakMinutes; }
    qint64 longBreakMinutes() const { return m_longBreakMinutes; }
    qint64 sessionsBeforeLongBreak() const { return m_sessionsBeforeLongBreak; }
    bool autoStartBreaks() const { return m_autoStartBreaks; }
    bool autoStartFocus() const { return m_autoStartFocus; }
    bool playEndSound() const { return m_playEndSound; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    TimerStyle timerStyle() const { return m_timerStyle; }
    MenuBarDisplay menuBarDisplay() const { return m_menuBarDisplay; }
    AppearanceMode appearance() const { return m_appearance; }
    GlassLevel glassLevel() const { return m_glassLevel; }
    const QString& focusSymbol() const { return m_focusSymbol; }
    const QString& breakSymbol() const { return m_breakSymbol; }
    MusicSource musicSource() const { return m_musicSource; }
    AmbientSound ambientSound() const { return m_ambientSound; }
    double musicVolume() const { return m_musicVolume; }
    bool autoPlayMusic() const { return m_autoPlayMusic; }
    bool pauseMusicOnBreaks() const { return m_pauseMusicOnBreaks; }
    const QString& appleMusicPlaylist() const { return m_appleMusicPlaylist; }
    const QString& spotifyPlaylist() const { return m_spotifyPlaylist; }
    qint64 dailyGoalMinutes() const { return m_dailyGoalMinutes; }
    qint64 dayStartHour() const { return m_dayStartHour; }
    bool streakFreezesEnabled() const { return m_streakFreezesEnabled; }
    bool autoClearCompletedTasks() const { return m_autoClearCompletedTasks; }
    FocusGuardMode focusGuardMode() const { return m_focusGuardMode; }
    const QStringList& distractingApps() const { return m_distractingApps; }
    const QStringList& distractingSites() const { return m_distractingSites; }
    qint64 driftGraceSeconds() const { return m_driftGraceSeconds; }
    bool focusModeEnabled() const { return m_focusModeEnabled; }
    const QString& focusOnShortcut() const { return m_focusOnShortcut; }
    const QString& focusOffShortcut() const { return m_focusOffShortcut; }
    bool keepFocusModeDuringBreaks() const { return m_keepFocusModeDuringBreaks; }
    bool calendarEnabled() const { return m_calendarEnabled; }
    const QStringList& ignoredCalendarIDs() const { return m_ignoredCalendarIDs; }
    bool fitSessionsToCalendar() const { return m_fitSessionsToCalendar; }
    qint64 meetingBufferMinutes() const { return m_meetingBufferMinutes; }

    void setFocusMinutes(qint64 minutes);
    void setShortBreakMinutes(qint64 minutes);
    void setLongBreakMinutes(qint64 minutes);
    void setSessionsBeforeLongBreak(qint64 sessions);
    void setAutoStartBreaks(bool on);
    void setAutoStartFocus(bool on);
    void setPlayEndSound(bool on);
    void setNotificationsEnabled(bool on);
    void setTimerStyle(TimerStyle style);
    void setMenuBarDisplay(MenuBarDisplay display);
    void setAppearance(AppearanceMode mode);
    void setGlassLevel(GlassLevel level);
    void setFocusSymbol(const QString& name);
    void setBreakSymbol(const QString& name);
    void setMusicSource(MusicSource source);
    void setAmbientSound(AmbientSound sound);
    void setMusicVolume(double volume);
    void setAutoPlayMusic(bool on);
    void setPauseMusicOnBreaks(bool on);
    void setAppleMusicPlaylist(const QString& link);
    void setSpotifyPlaylist(const QString& link);
    void setDailyGoalMinutes(qint64 minutes);
    void setDayStartHour(qint64 hour);
    void setStreakFreezesEnabled(bool on);
    void setAutoClearCompletedTasks(bool on);
    void setFocusGuardMode(FocusGuardMode mode);
    void setDistractingApps(const QStringList& bundleIDs);
    void setDistractingSites(const QStringList& rules);
    void setDriftGraceSeconds(qint64 seconds);
    void setFocusModeEnabled(bool on);
    void setFocusOnShortcut(const QString& name);
    void setFocusOffShortcut(const QString& name);
    void setKeepFocusModeDuringBreaks(bool on);
    void setCalendarEnabled(bool on);
    void setIgnoredCalendarIDs(const QStringList& ids);
    void setFitSessionsToCalendar(bool on);
    void setMeetingBufferMinutes(qint64 minutes);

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
    using Callback = std::function<void()>;

    // Calls `visit(key, field, setter)` for each setting in the fixed order.
    template <typename Visit> static void forEachSetting(Visit&& visit);

    // The one set: store, write the key, run the callback, notify only on a real change.
    template <typename Value>
    void assign(Value& field, const Value& value, const QString& key,
                void (AppSettings::*changed)(), const Callback* callback = nullptr);

    void read();
    void sanitize();
    // Reads the defaults afresh into a second object and sets every setting that differs.
    void reload();

    Defaults& m_defaults;

    qint64 m_focusMinutes = 25;
    qint64 m_shortBreakMinutes = 5;
    qint64 m_longBreakMinutes = 15;
    qint64 m_sessionsBeforeLongBreak = 4;
    bool m_autoStartBreaks = true;
    bool m_autoStartFocus = false;
    bool m_playEndSound = true;
    bool m_notificationsEnabled = true;
    TimerStyle m_timerStyle = TimerStyle::ring;
    MenuBarDisplay m_menuBarDisplay = MenuBarDisplay::iconAndTime;
    AppearanceMode m_appearance = AppearanceMode::system;
    GlassLevel m_glassLevel = GlassLevel::medium;
    QString m_focusSymbol = QStringLiteral("eye");
    QString m_breakSymbol = QStringLiteral("cup.and.saucer");
    MusicSource m_musicSource = MusicSource::ambient;
    AmbientSound m_ambientSound = AmbientSound::rain;
    double m_musicVolume = 0.6;
    bool m_autoPlayMusic = true;
    bool m_pauseMusicOnBreaks = true;
    QString m_appleMusicPlaylist;
    QString m_spotifyPlaylist;
    qint64 m_dailyGoalMinutes = 50;
    qint64 m_dayStartHour = 4;
    bool m_streakFreezesEnabled = true;
    bool m_autoClearCompletedTasks = true;
    FocusGuardMode m_focusGuardMode = FocusGuardMode::track;
    QStringList m_distractingApps;
    QStringList m_distractingSites;
    qint64 m_driftGraceSeconds = 15;
    bool m_focusModeEnabled = false;
    QString m_focusOnShortcut;
    QString m_focusOffShortcut;
    bool m_keepFocusModeDuringBreaks = false;
    bool m_calendarEnabled = false;
    QStringList m_ignoredCalendarIDs;
    bool m_fitSessionsToCalendar = true;
    qint64 m_meetingBufferMinutes = 2;
};

} // namespace pendril
