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
    const double deviceRate = m_output->deviceSampleRate();
    const float rate = deviceRate > 0 ? static_cast<float>(deviceRate) : fallbackSampleRate;
    m_synth = std::make_unique<NoiseSynth>(rate);

    NoiseSynth* synth = m_synth.get();
    m_output->setSource(rate, [synth](int frameCount, std::span<float* const> buffers) {
        synth->render(frameCount, buffers);
    });
    m_output->setVolume(m_volume);
    m_output->onConfigurationChange = [self = QPointer(this)] {
        if (self) {
            self->configurationChanged();
        }
    };
}

void AmbientPlayer::play(NoiseKind kind, double volume)
{
    setSound(kind);
    setVolume(volume);
    m_wantsPlayback = true;
    cancelStopTask();
    if (startEngine()) {
        m_synth->setTargetGain(1.0f);
    }
}

void AmbientPlayer::pause()
{
    m_wantsPlayback = false;
    setOutputProblem(std::nullopt);
    m_synth->setTargetGain(0.0f);
    cancelStopTask();
    if (!m_output->isRunning()) {
        // Nothing to fade out: the output (and its watch for a device) goes at once.
        m_output->stop();
        return;
    }
    m_stopTask = m_scheduler.schedule(engineStopDelaySeconds, this, [this] {
        m_stopTask.reset();
        m_output->stop();
    });
}

void AmbientPlayer::setVolume(double volume)
{
    m_volume = std::isnan(volume) ? 0.0f : static_cast<float>(std::clamp(volume, 0.0, 1.0));
    m_output->setVolume(m_volume);
}

void AmbientPlayer::setSound(NoiseKind kind)
{
    m_sound = kind;
    m_synth->setKind(kind);
}

bool AmbientPlayer::startEngine()
{
    if (m_output->isRunning()) {
        return true;
    }
    try {
        m_output->start();
    } catch (const AudioOutputError& error) {
        const QString reason = QString::fromStdString(error.what());
        Log::line(QStringLiteral("couldn't start audio engine: ") + reason);
        setOutputProblem(reason);
        return false;
    }
    setOutputProblem(std::nullopt);
    return true;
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
    // A start that failed earlier (no device yet) left the gain at 0; a restart that works
    // must make the noise audible, as a play would.
    if (m_wantsPlayback && startEngine()) {
        m_synth->setTargetGain(1.0f);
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
