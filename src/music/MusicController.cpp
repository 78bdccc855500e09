/*
 * Maps the chosen settings to one of three players and keeps the playing flag and the sound
 * problem in step. play() and pause() change the active source only through setPlaying(), which
 * also recomputes soundProblem from the ambient player. The ambient player is built on the first
 * ambient play and kept for later plays.
 */
#include "music/MusicController.h"

namespace pendril {

namespace {

// Rain, and any value outside the switch, map to rain noise.
NoiseKind noiseKind(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::white:
        return NoiseKind::white;
    case AmbientSound::pink:
        return NoiseKind::pink;
    case AmbientSound::brown:
        return NoiseKind::brown;
    case AmbientSound::rain:
        break;
    }
    return NoiseKind::rain;
}

} // namespace

MusicController::MusicController(AppSettings& settings, Scheduler& scheduler,
                                 AudioOutputFactory makeAudioOutput,
                                 std::unique_ptr<ExternalPlayer> appleMusic,
                                 std::unique_ptr<ExternalPlayer> spotify, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheduler(scheduler)
    , m_makeAudioOutput(std::move(makeAudioOutput))
    , m_appleMusic(std::move(appleMusic))
    , m_spotify(std::move(spotify))
{
}

ExternalPlayer* MusicController::externalPlayer(MusicSource source) const
{
    switch (source) {
    case MusicSource::appleMusic:
        return m_appleMusic.get();
    case MusicSource::spotify:
        return m_spotify.get();
    case MusicSource::ambient:
    case MusicSource::none:
        break;
    }
    return nullptr;
}

void MusicController::play()
{
    const MusicSource source = m_settings.musicSource();
    // A second play of the source already playing does nothing.
    if (m_isPlaying && m_activeSource == source) {
        return;
    }
    if (m_isPlaying) {
        pause();
    }

    switch (source) {
    // No music: returns with nothing playing; any previous source was paused above.
    case MusicSource::none:
        return;
    case MusicSource::ambient:
        if (!m_ambient) {
            // Owned by the controller through Qt parenting; its output comes from the factory only
            // now.
            m_ambient = new AmbientPlayer(m_makeAudioOutput(), m_scheduler, this);
            connect(m_ambient, &AmbientPlayer::outputProblemChanged, this,
                    &MusicController::updateSoundProblem);
        }
        // Playing even when the output fails to start: the player logs the failure, and
        // soundProblem says why nothing is heard until a device change starts it.
        m_ambient->play(noiseKind(m_settings.ambientSound()), m_settings.musicVolume());
        break;
    case MusicSource::appleMusic:
    case MusicSource::spotify: {
        ExternalPlayer* player = externalPlayer(source);
        // A missing or uninstalled player also leaves nothing playing.
        if (!player || !player->isInstalled()) {
            return;
        }
        const QString text = source == MusicSource::appleMusic ? m_settings.appleMusicPlaylist()
                                                               : m_settings.spotifyPlaylist();
        // The same playlist again resumes where the player stands instead of restarting it.
        const auto started = m_startedPlaylist.constFind(source);
        // For example playlist X, then pause, then play with X again resumes; with Y it starts Y.
        const bool resume = started != m_startedPlaylist.cend() && *started == text;
        // Recorded on every start, so the next play compares against this text.
        m_startedPlaylist.insert(source, text);
        player->play(resume ? std::nullopt : std::optional<QString>(text));
        break;
    }
    }
    setPlaying(source);
}

void MusicController::pause()
{
    if (!m_isPlaying || !m_activeSource) {
        return;
    }
    switch (*m_activeSource) {
    case MusicSource::ambient:
        if (m_ambient) {
            m_ambient->pause();
        }
        break;
    case MusicSource::appleMusic:
    case MusicSource::spotify:
        if (ExternalPlayer* player = externalPlayer(*m_activeSource)) {
            player->pause();
        }
        break;
    case MusicSource::none:
        break;
    }
    // Clears the active source even when its player is absent.
    setPlaying(std::nullopt);
}

void MusicController::syncSettings()
{
    if (m_ambient) {
        m_ambient->setVolume(m_settings.musicVolume());
        m_ambient->setSound(noiseKind(m_settings.ambientSound()));
    }
    // A changed source while playing restarts on the new one; play() reads it from the settings.
    if (m_isPlaying && m_activeSource != m_settings.musicSource()) {
        pause();
        play();
    }
}

void MusicController::setPlaying(std::optional<MusicSource> source)
{
    m_activeSource = source;
    const bool playing = source.has_value();
    // Emits only on a real change of the playing flag.
    if (playing != m_isPlaying) {
        m_isPlaying = playing;
        emit isPlayingChanged(playing);
    }
    updateSoundProblem();
}

void MusicController::updateSoundProblem()
{
    std::optional<QString> problem;
    // A problem counts only while ambient noise is the active source.
    if (m_isPlaying && m_activeSource == MusicSource::ambient && m_ambient) {
        problem = m_ambient->outputProblem();
    }
    // Emits only when the text or its presence changes.
    if (problem != m_soundProblem) {
        m_soundProblem = problem;
        emit soundProblemChanged();
    }
}

} // namespace pendril
