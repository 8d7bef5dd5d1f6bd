// Watching a capture file grow: the benchmarks time a start to the first frame that
// is not silence by reading what the capture backend has written since, and the tests
// wait for a playback to begin.
#pragma once

#include <audio/audio.h>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <support/wait_for.h>

inline std::size_t CaptureFileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::size_t>(file.tellg()) : 0;
}

// Whether a byte past `from` of the capture file is not silence.
inline bool CaptureSoundedAfter(const std::string& path, std::size_t from)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(from));
    char buffer[65536];
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
        for (std::streamsize i = 0; i < file.gcount(); ++i) {
            if (buffer[i] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Waits until a byte past `from` of the capture file is not silence: what was started
// sounds, however late a loaded machine ran it. FALSE after half a minute.
inline bool WaitForCaptureSound(const std::string& path, std::size_t from)
{
    return testsupport::WaitFor([&] { return CaptureSoundedAfter(path, from); },
                                testsupport::kWaitLimit, std::chrono::milliseconds(2));
}

// Opens the audio device anew on the capture file at `path` and waits until it renders
// (the file grows): a start timed from here is timed from a running device. Gives the
// file's size then; what lies past it sounded from then on.
inline std::size_t StartCaptureDevice(const std::string& path)
{
    AudioDeviceShutdown();
    setenv("HARMOREL_AUDIO", ("capture:" + path).c_str(), 1);
    AudioDeviceBackend();
    const std::size_t opened = CaptureFileSize(path);
    testsupport::WaitFor([&] { return CaptureFileSize(path) > opened; });
    return CaptureFileSize(path);
}
