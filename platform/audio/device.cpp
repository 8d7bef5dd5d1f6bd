// The audio device: the one mixer and the backend that plays it, opened on first
// use as HARMOREL_AUDIO says.
#include <audio/backend.h>
#include <cstdlib>
#include <cstring>
#include <exec/exec.h>
#include <mutex>

namespace {

constexpr const char kCapturePrefix[] = "capture:";

struct AudioDevice {
    std::mutex lock; // opening and closing; never taken by the audio thread
    AudioMixer mixer;
    std::unique_ptr<AudioBackend> backend;
};

// Made once and never destroyed: streams and audio threads may still refer to it
// while the program's static objects go.
AudioDevice& TheDevice()
{
    static AudioDevice* device = new AudioDevice;
    return *device;
}

std::unique_ptr<AudioBackend> OpenNull(AudioMixer* mixer)
{
    auto backend = MakeNullBackend();
    backend->Open(mixer);
    return backend;
}

std::unique_ptr<AudioBackend> OpenDefault(AudioMixer* mixer)
{
    auto backend = MakeSdlBackend();
    if (backend->Open(mixer)) {
        return backend;
    }
    KPrintF("Audio: no sound card could be opened, sound goes nowhere\n");
    return OpenNull(mixer);
}

// A choice that cannot be had is told to the user, who made it, and the studio
// goes on with the sound card, as with no choice at all.
std::unique_ptr<AudioBackend> OpenBackend(AudioMixer* mixer)
{
    const char* choice = std::getenv("HARMOREL_AUDIO");
    if (!choice || !*choice || std::strcmp(choice, "default") == 0) {
        return OpenDefault(mixer);
    }
    if (std::strcmp(choice, "null") == 0) {
        return OpenNull(mixer);
    }
    if (std::strncmp(choice, kCapturePrefix, sizeof(kCapturePrefix) - 1) == 0) {
        const char* path = choice + sizeof(kCapturePrefix) - 1;
        auto backend = MakeCaptureBackend(path);
        if (backend->Open(mixer)) {
            return backend;
        }
        KPrintUserF("Harmorel: cannot write the capture file \"%s\" of HARMOREL_AUDIO, "
                    "using the default sound device\n",
                    path);
        return OpenDefault(mixer);
    }
    KPrintUserF("Harmorel: unknown HARMOREL_AUDIO \"%s\" (default, null or capture:FILE), "
                "using the default sound device\n",
                choice);
    return OpenDefault(mixer);
}

void ShutdownAtExit()
{
    AudioDeviceShutdown();
}

// With the device's lock held.
void OpenDevice(AudioDevice& device)
{
    if (!device.backend) {
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(ShutdownAtExit); });
        device.backend = OpenBackend(&device.mixer);
    }
}

} // namespace

AudioStream* AudioStreamStart(const AudioStreamDesc& desc)
{
    // Joined under the lock, so that a shutdown cannot come between the opening and the
    // joining and leave the stream in a mixer that no backend plays.
    AudioDevice& device = TheDevice();
    std::lock_guard<std::mutex> guard(device.lock);
    OpenDevice(device);
    return device.mixer.Add(desc);
}

void AudioStreamStop(AudioStream* stream)
{
    TheDevice().mixer.Remove(stream);
}

const char* AudioDeviceBackend()
{
    AudioDevice& device = TheDevice();
    std::lock_guard<std::mutex> guard(device.lock);
    OpenDevice(device);
    return device.backend ? device.backend->Name() : "null";
}

void AudioDeviceShutdown()
{
    AudioDevice& device = TheDevice();
    std::lock_guard<std::mutex> guard(device.lock);
    if (device.backend) {
        device.backend->Close();
        device.backend.reset();
    }
    device.mixer.EndAll();
}
