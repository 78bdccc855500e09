#include "platform/linux/SdlAudioOutput.h"

#include <algorithm>
#include <array>

namespace pendril {

namespace {

// How often hot-plug events are read; a device change is heard within this time.
constexpr int eventPollMilliseconds = 500;

QString sdlError()
{
    return QString::fromUtf8(SDL_GetError());
}

// SDL reports every device present when audio comes up; those are not changes.
void dropStartupDeviceEvents()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
}

} // namespace

SdlAudioOutput::SdlAudioOutput(QObject* parent)
    : QObject(parent)
{
    // Otherwise SDL takes SIGINT and SIGTERM from the application, whose quit path must run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_eventsReady = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;

    QString ignored;
    if (initAudio(&ignored)) {
        SDL_AudioSpec spec{};
        if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.freq > 0) {
            m_deviceSampleRate = spec.freq;
        }
    }

    if (m_eventsReady) {
        connect(&m_eventTimer, &QTimer::timeout, this, &SdlAudioOutput::readDeviceEvents);
        m_eventTimer.start(eventPollMilliseconds);
    }
}

SdlAudioOutput::~SdlAudioOutput()
{
    closeDevice();
    if (m_audioReady) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (m_eventsReady) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool SdlAudioOutput::initAudio(QString* error)
{
    if (!m_audioReady) {
        m_audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!m_audioReady) {
            *error = sdlError();
            return false;
        }
        dropStartupDeviceEvents();
    }
    return true;
}

void SdlAudioOutput::setSource(double sampleRate, Render render)
{
    m_sampleRate = sampleRate;
    m_render = std::move(render);
}

void SdlAudioOutput::start()
{
    QString error;
    if (!initAudio(&error)) {
        throw AudioOutputError(error.toStdString());
    }
    if (m_device == 0) {
        openDevice();
    }
    SDL_PauseAudioDevice(m_device, 0);
}

void SdlAudioOutput::openDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(m_sampleRate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &SdlAudioOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the render always
    // gets the rate it was made for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        throw AudioOutputError(sdlError().toStdString());
    }
    // The device opens paused, so the callback cannot run before the scratch is ready.
    const size_t frames = obtained.samples > 0 ? obtained.samples : bufferFrames;
    m_left.assign(frames, 0.0f);
    m_right.assign(frames, 0.0f);
    m_device = device;
}

void SdlAudioOutput::closeDevice()
{
    if (m_device != 0) {
        // Waits for a running callback to return, so the scratch is free afterwards.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

bool SdlAudioOutput::isRunning() const
{
    return m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING;
}

void SdlAudioOutput::pause()
{
    if (m_device != 0) {
        SDL_PauseAudioDevice(m_device, 1);
    }
}

void SdlAudioOutput::setVolume(float volume)
{
    m_volume.store(volume, std::memory_order_relaxed);
}

void SdlAudioOutput::fill(void* userdata, Uint8* stream, int length)
{
    auto& self = *static_cast<SdlAudioOutput*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const float volume = self.m_volume.load(std::memory_order_relaxed);
    const int scratch = static_cast<int>(self.m_left.size());
    const std::array<float*, 2> buffers{self.m_left.data(), self.m_right.data()};

    int frames = length / static_cast<int>(2 * sizeof(float));
    while (frames > 0) {
        const int count = std::min(frames, scratch);
        if (self.m_render) {
            self.m_render(count, buffers);
        } else {
            std::fill_n(self.m_left.data(), count, 0.0f);
            std::fill_n(self.m_right.data(), count, 0.0f);
        }
        for (int i = 0; i < count; ++i) {
            out[2 * i] = buffers[0][i] * volume;
            out[2 * i + 1] = buffers[1][i] * volume;
        }
        out += 2 * count;
        frames -= count;
    }
}

void SdlAudioOutput::readDeviceEvents()
{
    bool changed = false;
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED) >
           0) {
        if (event.adevice.iscapture != 0) {
            continue;
        }
        // A new output may be the new default; a removed one matters only when it is ours.
        if (event.type == SDL_AUDIODEVICEADDED || event.adevice.which == m_device) {
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    closeDevice();
    if (onConfigurationChange) {
        onConfigurationChange();
    }
}

std::unique_ptr<AudioOutput> makeSystemAudioOutput()
{
    return std::make_unique<SdlAudioOutput>();
}

} // namespace pendril
