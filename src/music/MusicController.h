#pragma once

#include "music/AmbientPlayer.h"
#include "platform/AudioOutput.h"
#include "platform/ExternalPlayer.h"
#include "platform/Scheduler.h"
#include "settings/AppSettings.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// Plays the music source chosen in the settings and pauses it again: the built-in ambient noise,
// or an outside player. Outside players are driven fire and forget, so the controller believes
// a player plays once it has asked it to.
class MusicController : public QObject {
    Q_OBJECT

public:
    using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    // `settings` and `scheduler` must outlive the controller. The sound output is made at the
    // first ambient play.
    MusicController(AppSettings& settings, Scheduler& scheduler, AudioOutputFactory makeAudioOutput,
                    std::unique_ptr<ExternalPlayer> appleMusic,
                    std::unique_ptr<ExternalPlayer> spotify, QObject* parent = nullptr);

    bool isPlaying() const { return m_isPlaying; }

    // Starts the source the settings name (after pausing a different one that plays).
    void play();
    // Stops whatever plays.
    void pause();
    // Hands a changed volume and noise kind to the ambient player at once, and switches to a
    // newly chosen source while music plays.
    void syncSettings();

    // The outside player of a source; none for ambient noise and for no music.
    ExternalPlayer* externalPlayer(MusicSource source) const;
    // None until the first ambient play.
    const AmbientPlayer* ambient() const { return m_ambient; }

    // While ambient noise is meant to play but the sound output could not start: why, in the
    // output's own words. None otherwise; a later device change may end it.
    const std::optional<QString>& soundProblem() const { return m_soundProblem; }

signals:
    void isPlayingChanged(bool isPlaying);
    void soundProblemChanged();

private:
    void setPlaying(std::optional<MusicSource> source);
    void updateSoundProblem();

    AppSettings& m_settings;
    Scheduler& m_scheduler;
    AudioOutputFactory m_makeAudioOutput;
    std::unique_ptr<ExternalPlayer> m_appleMusic;
    std::unique_ptr<ExternalPlayer> m_spotify;
    AmbientPlayer* m_ambient = nullptr;
    bool m_isPlaying = false;
    std::optional<MusicSource> m_activeSource;
    // Per outside player, the playlist text it was last started with.
    QHash<MusicSource, QString> m_startedPlaylist;
    std::optional<QString> m_soundProblem;
};

} // namespace pendril
