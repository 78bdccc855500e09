/*
 * Couples one sound output to a noise synthesizer made once the output reports its rate. play()
 * and pause() set the wanted state and the synthesizer's target gain; startEngine() turns that
 * into a start, whose outcome returns through started(). A pause stops the output only after a
 * scheduled delay that a new play cancels. Output callbacks hold a QPointer, so one arriving after
 * the player is gone does nothing.
 */
#include "music/AmbientPlayer.h"

#include "core/base/Log.h"

#include <QPointer>

#include <cmath>

namespace pendril {

AmbientPlayer::AmbientPlayer(std::unique_ptr<AudioOutput> output, Scheduler& scheduler,
                             QObject* parent)
    : QObject(parent)
    , m_output(std::move(output))
    , m_scheduler(scheduler)
{
    m_output->setVolume(m_volume);
    m_output->onConfigurationChange = [self = QPointer(this)] {
        if (self) {
            self->configurationChanged();
        }
    };
    m_output->onStarted = [self = QPointer(this)](const std::optional<QString>& problem) {
        if (self) {
            self->started(problem);
        }
    };
    m_output->askDeviceSampleRate([self = QPointer(this)](double deviceRate) {
        if (self) {
            self->rateKnown(deviceRate);
        }
    });
}

void AmbientPlayer::rateKnown(double deviceRate)
{
    // Only the first reported rate builds the synthesizer.
    if (m_synth) {
        return;
    }
    // A rate of 0 or below falls back to fallbackSampleRate.
    const float rate = deviceRate > 0 ? static_cast<float>(deviceRate) : fallbackSampleRate;
    m_synth = std::make_unique<NoiseSynth>(rate);
    m_synth->setKind(m_sound);
    NoiseSynth* synth = m_synth.get();
    // The raw pointer stays valid because m_synth is destroyed after the output.
    m_output->setSource(rate, [synth](int frameCount, std::span<float* const> buffers) {
        synth->render(frameCount, buffers);
    });
    // A play asked meanwhile.
    if (m_wantsPlayback) {
        startEngine();
    }
}

void AmbientPlayer::play(NoiseKind kind, double volume)
{
    setSound(kind);
    setVolume(volume);
    m_wantsPlayback = true;
    cancelStopTask();
    startEngine();
}

void AmbientPlayer::pause()
{
    m_wantsPlayback = false;
    setOutputProblem(std::nullopt);
    if (m_synth) {
        m_synth->setTargetGain(0.0f);
    }
    cancelStopTask();
    if (!m_output->isRunning()) {
        // Nothing to fade out: the output (and its watch for a device) goes at once.
        m_output->stop();
        return;
    }
    // The delay lets the half-second gain glide reach silence before the output stops.
    m_stopTask = m_scheduler.schedule(engineStopDelaySeconds, this, [this] {
        m_stopTask.reset();
        m_output->stop();
    });
}

void AmbientPlayer::setVolume(double volume)
{
    // For example 1.7 becomes 1.0 and -0.2 becomes 0.0.
    m_volume = std::isnan(volume) ? 0.0f : static_cast<float>(std::clamp(volume, 0.0, 1.0));
    m_output->setVolume(m_volume);
}

void AmbientPlayer::setSound(NoiseKind kind)
{
    m_sound = kind;
    if (m_synth) {
        m_synth->setKind(kind);
    }
}

void AmbientPlayer::startEngine()
{
    // The rate comes first; the start follows it.
    if (!m_synth) {
        return;
    }
    // Already running: only the gain needs raising, as after a pause cancelled within its delay.
    if (m_output->isRunning()) {
        m_synth->setTargetGain(1.0f);
        return;
    }
    // The gain is raised in started(), once the output answers.
    m_output->start();
}

void AmbientPlayer::started(const std::optional<QString>& problem)
{
    if (problem) {
        Log::line(QStringLiteral("couldn't start audio engine: ") + *problem);
        // Silent until a start works (a device that comes), which fades it in as a play would.
        m_synth->setTargetGain(0.0f);
    } else if (m_wantsPlayback) {
        m_synth->setTargetGain(1.0f);
    }
    // A failure after a pause is no problem to report.
    setOutputProblem(m_wantsPlayback ? problem : std::nullopt);
}

void AmbientPlayer::setOutputProblem(const std::optional<QString>& problem)
{
    if (problem != m_outputProblem) {
        m_outputProblem = problem;
        emit outputProblemChanged();
    }
}

void AmbientPlayer::configurationChanged()
{
    if (m_wantsPlayback) {
        startEngine();
    }
}

void AmbientPlayer::cancelStopTask()
{
    if (m_stopTask) {
        m_scheduler.cancel(*m_stopTask);
        m_stopTask.reset();
    }
}

} // namespace pendril
