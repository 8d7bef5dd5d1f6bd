// Seed inputs that are no sound, for the loader's fuzz targets: the start of a program
// and of a shared library, and the headers of a PDF, a JPEG picture, a gzip and a zip
// file over bytes as random as compressed data. Such files hold chance MP3 frame
// headers; the decoder must refuse them, and never as noise.
#pragma once

#include "fuzz.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace fuzz {

inline void WriteProgramSeeds(const std::string& folder)
{
    constexpr std::size_t kProgramBytes = std::size_t{64} << 10;
    constexpr std::size_t kBodyBytes = std::size_t{16} << 10;
    const std::string program = ReadFile("/proc/self/exe");
    WriteFile(folder + "/program", program.substr(0, kProgramBytes));
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&std::fopen), &info) != 0 && info.dli_fname != nullptr) {
        WriteFile(folder + "/library.so", ReadFile(info.dli_fname).substr(0, kProgramBytes));
    }
    const struct {
        const char* name;
        std::string header;
    } files[] = {
        {"paper.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"},
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)},
        {"packed.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10)},
        {"packed.zip", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10)},
    };
    std::uint32_t seed = 12345;
    for (const auto& file : files) {
        std::string bytes = file.header;
        while (bytes.size() < kBodyBytes) {
            seed = seed * 1664525u + 1013904223u;
            bytes.push_back(static_cast<char>(seed >> 24));
        }
        WriteFile(folder + "/" + file.name, bytes);
    }
}

} // namespace fuzz
