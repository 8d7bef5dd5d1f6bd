// The sound card through SDL2. Every SDL audio driver that can run here is tried
// in SDL's order (PipeWire, PulseAudio, ALSA, ...) until one opens a device; SDL's
// and ALSA's own messages are kept off the terminal, since having no sound card is
// an ordinary case that the device reports in one line of its own.
#include <SDL.h>
#include <alsa/asoundlib.h>
#include <audio/backend.h>
#include <cstring>

namespace {

constexpr int kDeviceBlockFrames = 512;

void QuietSdlLog(void*, int, SDL_LogPriority, const char*) {}

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Drivers left out: "disk" writes a file and "dummy" drops the sound (the null
// backend of our own takes their place); "sndio" reaches Linux cards only through
// ALSA, which is tried already, and its library prints its failures to stderr.
bool SoundCardDriver(const char* name)
{
    return name && std::strcmp(name, "disk") != 0 && std::strcmp(name, "dummy") != 0 &&
           std::strcmp(name, "sndio") != 0;
}

class SdlBackend : public AudioBackend {
public:
    ~SdlBackend() override { Close(); }

    bool Open(AudioMixer* mixer) override
    {
        mixer_ = mixer;
        SDL_LogSetOutputFunction(QuietSdlLog, nullptr);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const snd_lib_error_handler_t alsaHandler = snd_lib_error;
        snd_lib_error_set_handler(QuietAlsaError);
        bool opened = false;
        if (SDL_getenv("SDL_AUDIODRIVER")) {
            opened = TryDriver(nullptr);
        } else {
            const int drivers = SDL_GetNumAudioDrivers();
            for (int i = 0; i < drivers && !opened; ++i) {
                const char* name = SDL_GetAudioDriver(i);
                opened = SoundCardDriver(name) && TryDriver(name);
            }
        }
        snd_lib_error_set_handler(alsaHandler);
        return opened;
    }

    void Close() override
    {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_); // returns once the callback has finished
            device_ = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    const char* Name() const override { return "sdl"; }

private:
    static void Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlBackend*>(user);
        const int frameBytes = static_cast<int>(kAudioDeviceChannels * sizeof(std::int16_t));
        self->mixer_->Render(reinterpret_cast<std::int16_t*>(stream),
                             static_cast<ULONG>(length / frameBytes));
    }

    bool TryDriver(const char* name)
    {
        if (name) {
            SDL_SetHint(SDL_HINT_AUDIODRIVER, name);
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kAudioDeviceRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kAudioDeviceChannels);
        want.samples = kDeviceBlockFrames;
        want.callback = Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the card takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    AudioMixer* mixer_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
};

} // namespace

std::unique_ptr<AudioBackend> MakeSdlBackend()
{
    return std::make_unique<SdlBackend>();
}
