#pragma once

#include "music/NoiseSynth.h"
#include "platform/AudioOutput.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pendril {

// Plays the built-in noise: feeds the synthesizer to the sound output, fades in on play, fades
// out on pause and lets the output go a few seconds later, and starts the output again when
// the hardware changes while sound is wanted. When the output cannot start, it says why. The
// output is asked and started without waiting: the synthesizer is made once the output has told
// its rate, and the noise fades in once the output runs.
class AmbientPlayer : public QObject {
    Q_OBJECT

public:
    // How long a pause lets the fade run before the output stops.
    static constexpr double engineStopDelaySeconds = 3;
    // The rate used when the output cannot tell its own.
    static constexpr float fallbackSampleRate = 44'100;

    // Asks the output its rate, which is fixed for the player's lifetime. The scheduler must
    // outlive the player.
    AmbientPlayer(std::unique_ptr<AudioOutput> output, Scheduler& scheduler,
                  QObject* parent = nullptr);

    void play(NoiseKind kind, double volume);
    void pause();

    float volume() const { return m_volume; }
    // Heard at once. Kept within 0...1 (not a number: silence), so a stray setting never
    // amplifies the noise into clipping.
    void setVolume(double volume);
    NoiseKind sound() const { return m_sound; }
    // Heard from the synthesizer's next buffer.
    void setSound(NoiseKind kind);

    bool wantsPlayback() const { return m_wantsPlayback; }
    // None until the output has told its rate.
    const NoiseSynth* synth() const { return m_synth.get(); }

    // Why the noise is not heard while it is wanted: the output's own words from its last
    // failed start. None while it plays, and once it is no longer wanted.
    const std::optional<QString>& outputProblem() const { return m_outputProblem; }

signals:
    void outputProblemChanged();

private:
    void rateKnown(double deviceRate);
    void startEngine();
    void started(const std::optional<QString>& problem);
    void setOutputProblem(const std::optional<QString>& problem);
    void configurationChanged();
    void cancelStopTask();

    // Declared before the output so it outlives it: the output's audio thread renders from
    // the synthesizer until the output is gone.
    std::unique_ptr<NoiseSynth> m_synth;
    std::unique_ptr<AudioOutput> m_output;
    Scheduler& m_scheduler;
    std::optional<Scheduler::Token> m_stopTask;
    bool m_wantsPlayback = false;
    float m_volume = 0.6f;
    NoiseKind m_sound = NoiseKind::rain;
    std::optional<QString> m_outputProblem;
};

} // namespace pendril
