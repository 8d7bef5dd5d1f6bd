// Watching a capture file grow: the benchmarks time a start to the first frame that
// is not silence by reading what the capture backend has written since.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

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
