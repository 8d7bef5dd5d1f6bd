// The backends of the audio device: each pulls the mixer's blocks in its own
// audio thread from Open until Close.
#pragma once

#include <audio/mixer.h>
#include <memory>
#include <string>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts pulling from the mixer; false when the backend cannot run.
    virtual bool Open(AudioMixer* mixer) = 0;
    // Stops; when it returns the mixer is no longer rendered and every rendered block
    // has gone out.
    virtual void Close() = 0;
    virtual const char* Name() const = 0;
};

std::unique_ptr<AudioBackend> MakeSdlBackend();
std::unique_ptr<AudioBackend> MakeNullBackend();
std::unique_ptr<AudioBackend> MakeCaptureBackend(const std::string& path);
