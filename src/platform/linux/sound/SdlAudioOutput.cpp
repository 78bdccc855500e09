/*
 * Plays a rendered stereo stream through SDL, with every SDL call made on one worker thread and
 * results handed back through the worker's completions. start brings SDL up, opens the default
 * device once and unpauses it; stop and device changes close the device and quit the subsystems.
 * m_round numbers each start and stop, so a completion from an older round is ignored. While
 * playing, a timer polls SDL's device events. When start fails but SDL is loaded, the device watch
 * waits instead. Either one reports a change, which stops output and tells the owner.
 */
#include "platform/linux/sound/SdlAudioOutput.h"

#include "platform/linux/work/ThreadWorker.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace pendril {

namespace {

// The events subsystem comes up with audio because device arrivals and removals are read from
// SDL's event queue.
constexpr Uint32 subsystems = SDL_INIT_AUDIO | SDL_INIT_EVENTS;

// A step that failed; what() is SDL's description.
class AudioOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

SdlAudioOutput::SdlAudioOutput(Loader loader, SoundDeviceWatch::Places devices,
                               std::unique_ptr<Worker> worker, QObject* parent)
    : QObject(parent)
    , m_deviceWatch(std::move(devices))
    , m_loader(std::move(loader))
    , m_worker(worker ? std::move(worker) : std::make_unique<ThreadWorker>("pendril-audio"))
{
    m_eventTimer.setInterval(eventPollMilliseconds);
    connect(&m_eventTimer, &QTimer::timeout, this, &SdlAudioOutput::readDeviceEvents);
    connect(&m_deviceWatch, &SoundDeviceWatch::changed, this,
            &SdlAudioOutput::configurationChanged);
}

SdlAudioOutput::~SdlAudioOutput()
{
    // Shutdown is queued like every other job, with no completion, so SDL is only ever touched
    // from the worker thread.
    m_worker->post(
        [this] {
            shutDown();
            // SDL keeps a little for each thread that calls it, freed only for its own threads.
            if (m_sdl && m_sdl->tlsCleanup != nullptr) {
                m_sdl->tlsCleanup();
            }
        },
        nullptr, {});
    // Runs what is queued to its end: no job outlives what it touches.
    m_worker.reset();
}

void SdlAudioOutput::waitForWorker()
{
    m_worker->waitForIdle();
}

QString SdlAudioOutput::sdlError() const
{
    return QString::fromUtf8(m_sdl->getError());
}

void SdlAudioOutput::bringUp()
{
    if (!m_sdl) {
        SdlLibrary::Loaded loaded = m_loader();
        if (const QString* error = std::get_if<QString>(&loaded)) {
            throw AudioOutputError(error->toStdString());
        }
        m_sdl = std::get<std::shared_ptr<const SdlLibrary>>(std::move(loaded));
    }
    if (m_up) {
        return;
    }
    // On failure m_up stays false, so the next bringUp tries the subsystems again while keeping
    // the loaded library.
    if (m_sdl->initSubSystem(subsystems) != 0) {
        throw AudioOutputError(sdlError().toStdString());
    }
    m_up = true;
    // SDL reports every device present when its sound system comes up; those are no changes.
    m_sdl->pumpEvents();
    m_sdl->flushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
}

void SdlAudioOutput::shutDown()
{
    if (m_device != 0) {
        // Waits for a running callback to return, so the scratch is free afterwards.
        m_sdl->closeAudioDevice(m_device);
        m_device = 0;
    }
    if (m_up) {
        m_sdl->quitSubSystem(subsystems);
        m_up = false;
    }
}

void SdlAudioOutput::askDeviceSampleRate(RateAnswer answer)
{
    // Shared by the job and the answer; it stays 0 when the rate cannot be learnt, and the answer
    // receives that 0.
    auto rate = std::make_shared<double>(0);
    m_worker->post(
        [this, rate] {
            // SDL is brought down again only if this query brought it up, so asking while playing
            // leaves the open device alone.
            const bool wasUp = m_up;
            try {
                bringUp();
                SDL_AudioSpec spec{};
                // The function may be unbound, so its pointer is checked before the call.
                if (m_sdl->getDefaultAudioInfo != nullptr &&
                    m_sdl->getDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.freq > 0) {
                    *rate = spec.freq;
                }
            } catch (const AudioOutputError&) {
                // Not known; the caller has its own rate for that.
            }
            if (!wasUp) {
                shutDown();
            }
        },
        this,
        [rate, answer = std::move(answer)] {
            if (answer) {
                answer(*rate);
            }
        });
}

void SdlAudioOutput::setSource(double sampleRate, Render render)
{
    m_worker->post(
        [this, sampleRate, render = std::move(render)]() mutable {
            // Applied on the worker in queue order, so a start posted afterwards opens its device
            // at this rate.
            m_sampleRate = sampleRate;
            m_render = std::move(render);
        },
        nullptr, {});
}

void SdlAudioOutput::start()
{
    m_running = true;
    // Example: start takes round 3; if stop runs before the worker answers, m_round becomes 4, and
    // the completion returns without touching the timer, the watch or onStarted.
    const quint64 round = ++m_round;
    struct Outcome {
        std::optional<QString> problem;
        // Whether SDL is there, so that a device may yet come.
        bool loaded = false;
    };
    auto outcome = std::make_shared<Outcome>();
    m_worker->post(
        [this, outcome] {
            try {
                bringUp();
                // The device is opened once and kept until shutDown; a later start only unpauses
                // it.
                if (m_device == 0) {
                    openDevice();
                }
                m_sdl->pauseAudioDevice(m_device, 0);
            } catch (const AudioOutputError& error) {
                // Closes any open device and quits the subsystems, so the next start begins from
                // scratch with only the library kept.
                shutDown();
                outcome->problem = QString::fromStdString(error.what());
            }
            // Set even on failure, so the completion can tell "no library" apart from "no device".
            outcome->loaded = m_sdl != nullptr;
        },
        this,
        [this, outcome, round] {
            if (round != m_round) {
                return;
            }
            if (outcome->problem) {
                m_running = false;
                // With SDL loaded but no device, the watch waits for one to appear; without the
                // library nothing is watched.
                if (outcome->loaded) {
                    m_deviceWatch.start();
                }
            } else {
                // While playing, SDL's own events replace the device watch.
                m_deviceWatch.stop();
                m_eventTimer.start();
            }
            if (onStarted) {
                onStarted(outcome->problem);
            }
        });
}

void SdlAudioOutput::openDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(m_sampleRate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    // bufferFrames is narrowed to SDL's 16-bit sample count.
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &SdlAudioOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the render always
    // gets the rate it was made for.
    const SDL_AudioDeviceID device = m_sdl->openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        throw AudioOutputError(sdlError().toStdString());
    }
    // The device opens paused, so the callback cannot run before the scratch is ready.
    const size_t frames = obtained.samples > 0 ? obtained.samples : bufferFrames;
    m_left.assign(frames, 0.0f);
    m_right.assign(frames, 0.0f);
    m_device = device;
}

void SdlAudioOutput::stop()
{
    m_running = false;
    // Bumping the round makes any pending start or device-event completion a no-op.
    ++m_round;
    m_eventTimer.stop();
    m_deviceWatch.stop();
    m_worker->post([this] { shutDown(); }, nullptr, {});
}

void SdlAudioOutput::setVolume(float volume)
{
    // Relaxed order is enough: the callback reads one value per call, and nothing else is ordered
    // by it.
    m_volume.store(volume, std::memory_order_relaxed);
}

bool SdlAudioOutput::isSoundSystemUp() const
{
    return m_sdl != nullptr && m_sdl->wasInit(SDL_INIT_AUDIO) != 0;
}

bool SdlAudioOutput::isPlaying() const
{
    return m_device != 0 && m_sdl->getAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING;
}

bool SdlAudioOutput::isWatchingDevices() const
{
    return m_eventTimer.isActive() || m_deviceWatch.isWatching();
}

void SdlAudioOutput::fill(void* userdata, Uint8* stream, int length)
{
    auto& self = *static_cast<SdlAudioOutput*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const float volume = self.m_volume.load(std::memory_order_relaxed);
    const int scratch = static_cast<int>(self.m_left.size());
    const std::array<float*, 2> buffers{self.m_left.data(), self.m_right.data()};

    // length counts bytes of interleaved float pairs: 4096 bytes are 512 frames. These are
    // rendered in chunks no larger than the scratch, so 256 scratch frames take two passes.
    int frames = length / static_cast<int>(2 * sizeof(float));
    while (frames > 0) {
        const int count = std::min(frames, scratch);
        if (self.m_render) {
            self.m_render(count, buffers);
        } else {
            // Without a render the scratch is zeroed, so the device plays silence.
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

bool SdlAudioOutput::deviceChanged()
{
    if (!m_up) {
        return false;
    }
    bool changed = false;
    SDL_Event event;
    m_sdl->pumpEvents();
    while (m_sdl->peepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED,
                             SDL_AUDIODEVICEREMOVED) > 0) {
        // Capture devices never affect output and are skipped.
        if (event.adevice.iscapture != 0) {
            continue;
        }
        // A new output may be the new default; a removed one matters only when it is ours.
        if (event.type == SDL_AUDIODEVICEADDED || event.adevice.which == m_device) {
            changed = true;
        }
    }
    return changed;
}

void SdlAudioOutput::readDeviceEvents()
{
    // The round is taken now, so a change found after a stop or a restart is dropped.
    const quint64 round = m_round;
    auto changed = std::make_shared<bool>(false);
    m_worker->post([this, changed] { *changed = deviceChanged(); }, this,
                   [this, changed, round] {
                       if (*changed && round == m_round) {
                           configurationChanged();
                       }
                   });
}

void SdlAudioOutput::configurationChanged()
{
    // stop runs first, so the owner's handler finds output already stopped and can start it again.
    stop();
    if (onConfigurationChange) {
        onConfigurationChange();
    }
}

std::unique_ptr<AudioOutput> makeSystemAudioOutput()
{
    return std::make_unique<SdlAudioOutput>();
}

} // namespace pendril
