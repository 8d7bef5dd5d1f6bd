// Watching a capture file grow: the benchmarks time a start to the first frame that
// is not silence by reading what the capture backend has written since, and the tests
// wait for a playback to begin.
#pragma once

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>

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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CaptureSoundedAfter(path, from)) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
